// `sw40931-cli frames --from-eds` on a 2 MB data sheet (a device of many
// objects, 8 transmit and 8 receive PDOs) against its yardstick, a program
// that only reads the file into memory and splits it into lines. Both run as
// whole processes, alternately, so the machine's load weighs on each alike.
// `frames` runs twice a round: with --dry-run (reading the data sheet and the
// project, making and merging the frames: what the limit is on) and as an
// installer runs it, from a project without frame lists that it writes.
// Prints the ratios of the medians; the exit status is 1 when the first is
// above 1.5.
//   frames_bench [ROUNDS] [DIR]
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
    // A folder given second keeps the data sheet and the project for a look afterwards.
    const bool keep = argc > 2;
    std::string pattern = (std::filesystem::temp_directory_path() / "gwframes.XXXXXX").string();
    if (!keep && !::mkdtemp(pattern.data()))
        return 1;
    const std::string dir = keep ? std::string(argv[2]) : pattern;
    std::filesystem::create_directories(dir);
    const std::string eds = dir + "/big.eds";
    const std::string project = dir + "/project";
    std::filesystem::create_directories(project);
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
    std::vector<std::string> dryRun = frames;
    dryRun.push_back("--dry-run");
    struct Series {
        const char* name;
        std::vector<double> wall, cpu;
    };
    Series bare{"read and split", {}, {}}, reading{"frames --dry-run", {}, {}},
        writing{"frames", {}, {}};
    for (int r = 0; r < rounds; ++r) {
        for (Series* s : {&bare, &reading, &writing}) {
            if (s == &writing)
                fresh();
            const gwbench::ProcessRun run =
                gwbench::RunProgram(s == &bare ? std::vector<std::string>{bin + "/frames_bare", eds}
                                    : s == &reading ? dryRun
                                                    : frames);
            s->wall.push_back(run.wall);
            s->cpu.push_back(run.cpu);
        }
    }
    const double size = static_cast<double>(std::filesystem::file_size(eds)) / (1 << 20);
    std::printf("EDS of %.1f MB, %d rounds alternating\n", size, rounds);
    for (const auto pick : {&Series::wall, &Series::cpu}) {
        const double b = gwbench::Median(bare.*pick);
        std::printf("%s medians: %s %.2f ms", pick == &Series::wall ? "wall" : "cpu ", bare.name,
                    b * 1e3);
        for (const Series* s : {&reading, &writing})
            std::printf(", %s %.2f ms (ratio %.2f)", s->name, gwbench::Median(s->*pick) * 1e3,
                        gwbench::Median(s->*pick) / b);
        std::printf("\n");
    }
    // The limit is on reading the data sheet and making the frames; writing
    // the two lists adds two durable saves (each synced to the disk), whose
    // cost is the disk's and the same for any data sheet.
    const double ratio = gwbench::Median(reading.wall) / gwbench::Median(bare.wall);
    if (!keep)
        std::filesystem::remove_all(dir);
    if (ratio > 1.5) {
        std::printf("over the limit of 1.5\n");
        return 1;
    }
    return 0;
}
