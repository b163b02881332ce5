// `sw40931-cli frames --from-eds` on a 2 MB data sheet (a device of many
// objects, 8 transmit and 8 receive PDOs) against its yardstick, a program
// that only reads the file into memory and splits it into lines. Both run as
// whole processes, alternately, so the machine's load weighs on each alike;
// each `frames` run starts from a project without frame lists and writes them.
// Prints the ratio of the medians; the exit status is 1 when it is above 1.5.
#include "median.h"
#include "spawn.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// An EDS in the layout data sheets have: the PDOs, then objects of the
// manufacturer, each a record of sub-indexes, up to `bytes`.
void WriteDataSheet(const std::string& path, std::size_t bytes) {
    std::ofstream out(path, std::ios::binary);
    std::string s = "[FileInfo]\r\nFileName=big.eds\r\nEDSVersion=4.0\r\n\r\n[DeviceInfo]\r\n"
                    "VendorName=Bench\r\nNrOfRXPDO=8\r\nNrOfTXPDO=8\r\n\r\n";
    char buf[256];
    for (int dir = 0; dir < 2; ++dir)
        for (int n = 0; n < 8; ++n) {
            const int comm = (dir == 0 ? 0x1800 : 0x1400) + n;
            const int base = (dir == 0 ? 0x180 : 0x200) + 0x100 * (n % 4);
            std::snprintf(buf, sizeof buf,
                          "[%X]\r\nParameterName=PDO communication parameter\r\nObjectType=0x9\r\n"
                          "\r\n[%Xsub1]\r\nParameterName=COB-ID\r\nDataType=0x0007\r\n"
                          "DefaultValue=$NODEID+0x%X\r\n\r\n",
                          comm, comm, base + (n / 4) * 0x40);
            s += buf;
            std::snprintf(buf, sizeof buf,
                          "[%X]\r\nParameterName=PDO mapping parameter\r\nObjectType=0x9\r\n\r\n"
                          "[%Xsub0]\r\nDefaultValue=4\r\n\r\n",
                          comm + 0x200, comm + 0x200);
            s += buf;
            for (int k = 1; k <= 4; ++k) {
                std::snprintf(buf, sizeof buf,
                              "[%Xsub%X]\r\nParameterName=Mapped object %d\r\nDataType=0x0007\r\n"
                              "DefaultValue=0x%04X%02X10\r\n\r\n",
                              comm + 0x200, k, k, 0x2000 + n, k);
                s += buf;
            }
        }
    for (int index = 0x2000; s.size() < bytes; ++index) {
        std::snprintf(buf, sizeof buf,
                      "[%X]\r\nParameterName=Manufacturer record %d\r\nObjectType=0x9\r\n"
                      "SubNumber=9\r\n\r\n",
                      index, index);
        s += buf;
        for (int k = 0; k <= 8 && s.size() < bytes; ++k) {
            std::snprintf(buf, sizeof buf,
                          "[%Xsub%X]\r\nParameterName=Value %d of record %X\r\nObjectType=0x7\r\n"
                          "DataType=0x0006\r\nAccessType=rw\r\nDefaultValue=0\r\nPDOMapping=1\r\n"
                          "\r\n",
                          index, k, k, index);
            s += buf;
        }
    }
    out << s;
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 21;
    std::string pattern = (std::filesystem::temp_directory_path() / "gwframes.XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        return 1;
    const std::string dir = pattern;
    const std::string eds = dir + "/big.eds";
    const std::string project = dir + "/project";
    std::filesystem::create_directory(project);
    WriteDataSheet(eds, 2u << 20);

    const std::string bin = GW_BENCH_DIR;
    const std::vector<std::string> frames = {
        bin + "/sw40931-cli", "frames", project, "--from-eds", eds, "--node", "5"};
    auto fresh = [&] {
        std::filesystem::remove(project + "/sdo.xml");
        std::filesystem::remove(project + "/pdo.xml");
    };
    gwbench::RunProgram({bin + "/frames_bare", eds}); // warm the file cache
    fresh();
    gwbench::RunProgram(frames);
    if (!std::filesystem::exists(project + "/sdo.xml") ||
        !std::filesystem::exists(project + "/pdo.xml")) {
        std::fprintf(stderr, "frames wrote no lists\n");
        return 1;
    }
    std::vector<double> bareWall, bareCpu, framesWall, framesCpu;
    for (int r = 0; r < rounds; ++r) {
        const gwbench::ProcessRun b = gwbench::RunProgram({bin + "/frames_bare", eds});
        fresh();
        const gwbench::ProcessRun f = gwbench::RunProgram(frames);
        bareWall.push_back(b.wall);
        bareCpu.push_back(b.cpu);
        framesWall.push_back(f.wall);
        framesCpu.push_back(f.cpu);
    }
    const double size = static_cast<double>(std::filesystem::file_size(eds)) / (1 << 20);
    const double ratio = gwbench::Median(framesWall) / gwbench::Median(bareWall);
    std::printf("EDS of %.1f MB, %d rounds alternating\n", size, rounds);
    std::printf("wall medians: read and split %.2f ms, frames --from-eds %.2f ms; ratio %.2f\n",
                gwbench::Median(bareWall) * 1e3, gwbench::Median(framesWall) * 1e3, ratio);
    std::printf("cpu  medians: read and split %.2f ms, frames --from-eds %.2f ms; ratio %.2f\n",
                gwbench::Median(bareCpu) * 1e3, gwbench::Median(framesCpu) * 1e3,
                gwbench::Median(framesCpu) / gwbench::Median(bareCpu));
    std::filesystem::remove_all(dir);
    if (ratio > 1.5) {
        std::printf("over the limit of 1.5\n");
        return 1;
    }
    return 0;
}
