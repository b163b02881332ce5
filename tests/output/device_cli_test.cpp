// sw40931-cli frames (from a device's EDS or DCF, from a bus log) and
// simulate --log, on the fixtures the canopen npm package and python-can wrote.
#include "cli/cli_commands.h"

#include "gateway/frame_list.h"
#include "gateway/project_documents.h"
#include "output/simulation.h"
#include "project_fixture.h"
#include "support/run_program.h"
#include "support/special_files.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace gw {
namespace {

using gwtest::Lines;
using Outcome = gwtest::ProgramOutcome;

// Runs the command line inside the test process and returns its status, standard output and
// standard error; every test here except the last goes through it.
Outcome Cli(const std::vector<std::string>& args) {
    return gwtest::RunCliInProcess(args);
}

// Fixture names are looked up under the canopen folder of the test data, so Data("io_module.eds")
// is that folder's io_module.eds.
std::string Data(const std::string& name) {
    return gwtest::DataPath("canopen/" + name);
}

// Each test gets a fresh temporary project directory. Pargen must run first to write pargen.xml.
// Receive and Send then read back the two frame lists the commands write: sdo.xml and pdo.xml.
class DeviceFrames : public ::testing::Test {
protected:
    // A project in 11-bit (Can_Type 1) or 29-bit mode, with no frames yet.
    void Pargen(bool elevenBit) {
        std::string doc = gwtest::PargenDocument();
        // The 12 characters of "<Can_Type>1<" are replaced by text of the same length. If the
        // document lacked that text, find would give npos and replace would throw
        // std::out_of_range.
        if (!elevenBit)
            doc.replace(doc.find("<Can_Type>1<"), 12, "<Can_Type>0<");
        gwtest::WriteFile(dir / "pargen.xml", doc);
    }
    std::string Receive() const { return gwtest::ReadFile(dir / "sdo.xml"); }
    std::string Send() const { return gwtest::ReadFile(dir / "pdo.xml"); }
    // Only tells whether the file exists, which is how the refusal cases show that nothing was
    // written.
    bool Written(const char* name) const { return std::filesystem::exists(dir / name); }

    gwtest::TempDir dir;
};

// The rows expected from io_module.eds at node 5, with Cob-IDs as CANopen's defaults give them:
// TPDO1 0x180 + 5 = $185, TPDO2 $285, RPDO1 $205, RPDO2 $305, RPDO4 $505.
const FrameEntry kTpdo1{"$185", "7", "0x00", "N", "Analogue input 1, 2, 3, Digital inputs\u2026"};
const FrameEntry kTpdo2{"$285", "5", "0x00", "N", "Pulse counter, Digital inputs 9-16"};
const FrameEntry kRpdo1{"$205", "2", "0x00", "", "Digital outputs 1-8, 9-16"};
const FrameEntry kRpdo2{"$305", "4", "0x00", "", "Analogue output 1, 2"};
const FrameEntry kRpdo4{"$505", "4", "0x00", "", "Position set point, Digital outputs 1-8"};

// Takes the entry by value, so the constant stays as it is and only the copy gets the new Swap.
FrameEntry Swapped(FrameEntry e, const char* swap) {
    e.Swap = swap;
    return e;
}

// The library-written device at node 5 in an 11-bit project: the frames
// exactly, with and without --swap; the 29-bit TPDO refused, the invalid
// and the unmapped PDO left out and told.
TEST_F(DeviceFrames, FromTheDevicesEdsAtNodeFive) {
    // The status is kExitLeftOut even though five frames are written. A partly done run is told
    // apart from a full success.
    Pargen(true);
    const Outcome r =
        Cli({"frames", dir.Path(), "--from-eds", Data("io_module.eds"), "--node", "5"});
    EXPECT_EQ(r.status, cli::kExitLeftOut); // TPDO4 could not be added
    // TPDO3 and TPDO4 are missing from the receive list, and RPDO3 from the send list, as the
    // three lines of standard error explain.
    EXPECT_EQ(Receive(), FrameDocumentText(FrameListKind::Receive, {kTpdo1, kTpdo2}));
    EXPECT_EQ(Send(), FrameDocumentText(FrameListKind::Send, {kRpdo1, kRpdo2, kRpdo4}));
    EXPECT_EQ(Lines(r.err),
              (std::vector<std::string>{
                  "TPDO3: not valid (COB-ID 0x80000385, bit 31 set); left out (--all takes it)",
                  "RPDO3: it maps no object (0x1602 has no entries); left out",
                  "TPDO4: Cob-ID $18FF0005 is a 29-bit identifier, the project uses 11-bit "
                  "identifiers; not added"}));
    EXPECT_EQ(Lines(r.out).back(), "Added 2 frames to sdo.xml and 3 frames to pdo.xml");

    // The same again: every Cob-ID is there already, and stays as it is.
    const Outcome again =
        Cli({"frames", dir.Path(), "--from-eds", Data("io_module.eds"), "--node", "5", "--swap"});
    EXPECT_EQ(Lines(again.out).back(), "No frame added");
    EXPECT_NE(again.err.find("TPDO1: Cob-ID $185 is already in sdo.xml (row 1); left as it is"),
              std::string::npos);
    EXPECT_EQ(Receive(), FrameDocumentText(FrameListKind::Receive, {kTpdo1, kTpdo2}));

    // With both lists gone, --swap now takes effect. --all also brings in TPDO3 ($385) despite its
    // invalid bit, while TPDO4 stays out as a 29-bit identifier.
    std::filesystem::remove(dir / "sdo.xml");
    std::filesystem::remove(dir / "pdo.xml");
    const Outcome swapped = Cli({"frames", dir.Path(), "--from-eds", Data("io_module.eds"),
                                 "--node", "5", "--swap", "--all"});
    EXPECT_EQ(Receive(), FrameDocumentText(FrameListKind::Receive,
                                           {Swapped(kTpdo1, "0xA8"),
                                            Swapped(kTpdo2, "0xE0"),
                                            {"$385", "1", "0x00", "N", "Digital inputs 1-8"}}));
    EXPECT_EQ(Send(), FrameDocumentText(FrameListKind::Send, {kRpdo1, Swapped(kRpdo2, "0xA0"),
                                                              Swapped(kRpdo4, "0xC0")}));
}

// Without --node the DCF's node-ID and configured values count.
TEST_F(DeviceFrames, FromADcfAsConfigured) {
    Pargen(true);
    // No --node is given. $1A5 is not 0x180 + 5, so the Cob-ID comes from the value configured in
    // the DCF, not from the default.
    const Outcome r = Cli({"frames", dir.Path(), "--from-eds", Data("handwritten_node5.dcf")});
    // Streaming r.err shows the command's own message if the status is wrong.
    EXPECT_EQ(r.status, cli::kExitOk) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(Receive(), FrameDocumentText(
                             FrameListKind::Receive,
                             {{"$1A5", "3", "0x00", "N", "Digital inputs 1-8, Temp\u00E9rature 1"},
                              {"$285", "2", "0x00", "N", "Temp\u00E9rature 2"}}));
    EXPECT_EQ(Send(), FrameDocumentText(FrameListKind::Send,
                                        {{"$205", "1", "0x00", "", "Digital outputs 1-8"}}));
}

// In a 29-bit project only the 29-bit PDO fits.
TEST_F(DeviceFrames, ATwentyNineBitProjectTakesOnlyTheTwentyNineBitPdo) {
    Pargen(false);
    // Of this DCF's PDOs only $18FF0005 fits a 29-bit project. No send frame fits, so pdo.xml is
    // never created.
    const Outcome r = Cli({"frames", dir.Path(), "--from-eds", Data("io_module_node5.dcf")});
    EXPECT_EQ(r.status, cli::kExitLeftOut);
    EXPECT_EQ(Receive(), FrameDocumentText(FrameListKind::Receive, {{"$18FF0005", "4", "0x00", "N",
                                                                     "Analogue input 1, 2"}}));
    EXPECT_FALSE(Written("pdo.xml"));
    EXPECT_NE(r.err.find("RPDO4: Cob-ID $505 is an 11-bit identifier, the project uses 29-bit "
                         "identifiers; not added"),
              std::string::npos);

    // No frame of this device fits: nothing is written, and the status says so.
    std::filesystem::remove(dir / "sdo.xml");
    // handwritten_node5.dcf gave only 11-bit Cob-IDs in the test above. Here nothing fits, and the
    // status becomes kExitInvalid instead of kExitLeftOut.
    const Outcome none = Cli({"frames", dir.Path(), "--from-eds", Data("handwritten_node5.dcf")});
    EXPECT_EQ(none.status, cli::kExitInvalid);
    EXPECT_EQ(Lines(none.out).back(), "No frame added");
    EXPECT_FALSE(Written("sdo.xml") || Written("pdo.xml"));
}

TEST_F(DeviceFrames, DryRunAndRefusalsWriteNothing) {
    Pargen(true);
    // not.eds lacks a [DeviceInfo] section. nopdo.eds has one but no object from 0x1400 to 0x1BFF.
    // missing.eds is never created.
    gwtest::WriteFile(dir / "not.eds", "[FileInfo]\nFileName=x\n");
    gwtest::WriteFile(dir / "nopdo.eds", "[FileInfo]\n[DeviceInfo]\n[1000]\nDefaultValue=0\n");
    // The statuses are plain numbers: 1 for a file that cannot be used, 2 for a usage error. The
    // two dry runs give 3 and still name what they would leave out.
    const struct {
        std::vector<std::string> args;
        int status;
        std::string err; // a part of standard error
    } cases[] = {
        {{"--from-eds", Data("io_module.eds"), "--node", "5", "--dry-run"}, 3, "TPDO4"},
        {{"--from-log", Data("bus_node5.log"), "--dry-run"}, 3, "18FF0005"},
        {{"--from-eds", dir / "not.eds", "--node", "5"},
         1,
         "not.eds' is not an EDS or DCF file: it has no [DeviceInfo] section"},
        {{"--from-eds", dir / "nopdo.eds", "--node", "5"},
         1,
         "nopdo.eds' names no PDO (no object 0x1400 to 0x1BFF); nothing written"},
        {{"--from-eds", Data("io_module.eds")},
         1,
         "is an EDS without a node-ID ([DeviceComissioning] NodeID): give the device's node "
         "with --node N"},
        {{"--from-eds", dir / "missing.eds", "--node", "5"}, 1, "missing.eds"},
        {{"--from-log", Data("io_module.eds")},
         1,
         "holds no CAN data frame of a can-utils log; nothing written"},
        {{"--from-eds", Data("io_module.eds"), "--node", "0"},
         2,
         "'0' is not a node-ID from 1 to 127"},
        {{"--from-eds", Data("io_module.eds"), "--node", "128"}, 2, "node-ID from 1 to 127"},
        {{"--from-eds", Data("io_module.eds"), "--node"}, 2, "option --node needs a value"},
        {{}, 2, "give either --from-eds or --from-log"},
        {{"--from-eds", "a", "--from-log", "b"}, 2, "give either --from-eds or --from-log"},
        {{"--from-eds", "a", "--from-eds", "b"}, 2, "option --from-eds given twice"},
        {{"--from-log", "a", "--swap"}, 2, "--node, --swap and --all go with --from-eds"},
        {{"--from-eds", "a", "--min-count", "2"}, 2, "--min-count goes with --from-log"},
        {{"--from-log", "a", "--min-count", "0"}, 2, "'0' is not a count of 1 or more"},
        {{"--from-log", "a", "--log", "b"}, 2, "unknown option '--log'"},
    };
    // Each case runs as "frames <project>" plus its arguments. All cases share one project
    // directory, and after each one both lists must still be absent.
    for (const auto& c : cases) {
        std::vector<std::string> args = {"frames", dir.Path()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Outcome r = Cli(args);
        // The arguments are printed so a failure names its case.
        EXPECT_EQ(r.status, c.status) << ::testing::PrintToString(c.args) << r.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        EXPECT_FALSE(Written("sdo.xml") || Written("pdo.xml")) << ::testing::PrintToString(c.args);
    }
    // A list the editor's OK would refuse is left alone, and so is the other.
    gwtest::WriteFile(dir / "pdo.xml", gwtest::SendDocument({gwtest::Row{.CobId = "$900"}}));
    const Outcome bad =
        Cli({"frames", dir.Path(), "--from-eds", Data("io_module.eds"), "--node", "5"});
    EXPECT_EQ(bad.status, cli::kExitInvalid);
    EXPECT_NE(
        bad.err.find("pdo.xml: Error row 1!! CANOpen Cob-Id must be between 0x000 and 0x7FF. "),
        std::string::npos)
        << bad.err;
    EXPECT_FALSE(Written("sdo.xml"));
}

// A FIFO would wait for a writer and a device may never end: neither is read.
TEST_F(DeviceFrames, OnlyRegularFilesAreRead) {
    // Each of the three readers (frames --from-eds, frames --from-log, simulate --log) is tried on
    // a FIFO, a null device and the project directory itself.
    Pargen(true);
    const std::string fifo = gwtest::MakeFifo(dir, "fifo");
    const std::string device = gwtest::MakeNullDevice(dir, "null");
    for (const std::string& file : {fifo, device, dir.Path()})
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"frames", dir.Path(), "--from-eds", file, "--node", "5"},
              {"frames", dir.Path(), "--from-log", file},
              {"simulate", dir.Path(), "--log", file}}) {
            Outcome r;
            // r is assigned inside the lambda, so it is read only after RunReleasingFifo has
            // returned.
            EXPECT_FALSE(gwtest::RunReleasingFifo(fifo, [&] { r = Cli(args); }))
                << ::testing::PrintToString(args);
            EXPECT_EQ(r.status, cli::kExitInvalid);
            // The message quotes the path as given, so for the directory it is dir.Path() itself.
            EXPECT_NE(r.err.find("Cannot read file '" + file + "': it is not a regular file"),
                      std::string::npos)
                << r.err;
        }
    EXPECT_FALSE(Written("sdo.xml") || Written("pdo.xml"));
}

TEST_F(DeviceFrames, FromABusLog) {
    Pargen(true);
    // The log holds 8 identifiers: 185, 285, 186, 705, 205, 080, 000 and 18FF0005. 080 has only
    // frames without data, 000 is seen once, below --min-count 2, and 18FF0005 does not fit 11
    // bits. That leaves five rows, all in the receive list, including $205 and $705. Log rows have
    // no description.
    const Outcome r =
        Cli({"frames", dir.Path(), "--from-log", Data("bus_node5.log"), "--min-count", "2"});
    EXPECT_EQ(r.status, cli::kExitLeftOut); // the 29-bit identifier
    EXPECT_EQ(Receive(),
              FrameDocumentText(FrameListKind::Receive, {{"$185", "7", "0x00", "N", ""},
                                                         {"$285", "5", "0x00", "N", ""},
                                                         {"$186", "6", "0x00", "N", ""},
                                                         {"$705", "1", "0x00", "N", ""},
                                                         {"$205", "2", "0x00", "N", ""}}));
    EXPECT_EQ(Lines(r.err),
              (std::vector<std::string>{
                  "1 remote frame, 1 error frame, 1 CAN FD frame skipped",
                  "identifier 080: seen only without data; left out",
                  "identifier 186: data lengths 4 to 6 seen; the frame takes 6",
                  "1 identifier seen fewer than 2 times left out: 000",
                  "identifier 18FF0005: Cob-ID $18FF0005 is a 29-bit identifier, the project uses "
                  "11-bit identifiers; not added"}));
    EXPECT_EQ(Lines(r.out).front(), Data("bus_node5.log") + ": 64 frames of 8 identifiers");
}

// The recording replayed: per receive frame its count and last data, the
// DP inputs at the offsets of the configuration image.
TEST_F(DeviceFrames, SimulateALog) {
    Pargen(true);
    // Row 3's Cob-ID "645" has no $ and is read as decimal: 645 = 0x285, which is why the output
    // shows $285. $195 never occurs in the log.
    gwtest::WriteFile(
        dir / "sdo.xml",
        gwtest::ReceiveDocument({gwtest::Row{.CobId = "$195", .Dimension = "2"},
                                 gwtest::Row{.CobId = "$185", .Dimension = "7", .Swap = "0xA8"},
                                 gwtest::Row{.CobId = "645", .Dimension = "5"}}));
    gwtest::WriteFile(dir / "pdo.xml",
                      gwtest::SendDocument({gwtest::Row{.CobId = "$205", .Dimension = "2"}}));
    const Outcome r = Cli({"simulate", dir.Path(), "--log", Data("bus_node5.log")});
    EXPECT_EQ(r.status, cli::kExitOk) << r.err;
    EXPECT_EQ(r.err, "1 remote frame, 1 error frame, 1 CAN FD frame skipped\n");
    const std::vector<std::string> lines = Lines(r.out);
    ASSERT_GE(lines.size(), 7u) << r.out;
    // The counts add up: 0 + 10 + 10 for the listed rows, plus 1 + 10 + 10 + 10 + 10 + 3 = 44
    // others, makes the 64 frames replayed.
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 6),
              (std::vector<std::string>{
                  "64 CAN frames replayed", "receive row 1  $195  never seen",
                  "receive row 2  $185  seen 10 times, last 90919293949596",
                  "receive row 3  $285  seen 10 times, last A900000009",
                  "Not in the receive list: 44 frames of 6 identifiers: 000 (1), 080 (10), 186 "
                  "(10), 705 (10), 205 (10), 18FF0005 (3)",
                  "  of which the send list's own identifiers: 205 (10)"}));

    // The image after the last frame, byte by byte where the image puts each frame.
    const GatewayMap map = MapGateway(ReadProjectDocuments(dir.Path()));
    // One optional per input byte. Bytes no frame wrote stay empty, which includes row 1's place,
    // since $195 never came. map.receive is 0-based, so receive[1] is row 2.
    std::vector<std::optional<std::uint8_t>> expected(map.inputBytes);
    // With row 2's swap, the logged 90 91 92 93 94 95 96 land in the image as 91 90 93 92 95 94
    // 96: each pair of the first six is exchanged and the seventh stays. Row 3 has no swap and
    // keeps A9 00 00 00 09 as logged.
    const std::vector<std::uint8_t> tpdo1 = {0x91, 0x90, 0x93, 0x92, 0x95, 0x94, 0x96};
    const std::vector<std::uint8_t> tpdo2 = {0xA9, 0x00, 0x00, 0x00, 0x09};
    for (std::size_t k = 0; k < tpdo1.size(); ++k)
        expected[map.receive[1].offset + k] = tpdo1[k];
    for (std::size_t k = 0; k < tpdo2.size(); ++k)
        expected[map.receive[2].offset + k] = tpdo2[k];
    // 14 = 2 + 7 + 5, the dimensions of the three receive rows.
    EXPECT_EQ(lines[6], "DP inputs (14 bytes) after the last frame:");
    // Everything after the heading line and its newline must be exactly the dump of the expected
    // bytes.
    EXPECT_EQ(r.out.substr(r.out.find(lines[6]) + lines[6].size() + 1), DpInputsText(expected));

    // A frame longer than its entry: told on its row, and the status says so.
    gwtest::WriteFile(dir / "sdo.xml",
                      gwtest::ReceiveDocument({gwtest::Row{.CobId = "$186", .Dimension = "4"}}));
    const Outcome longer = Cli({"simulate", dir.Path(), "--log", Data("bus_node5.log")});
    EXPECT_EQ(longer.status, cli::kExitInvalid);
    EXPECT_NE(longer.out.find("receive row 1  $186  seen 4 times, last 55555555; 6 times ignored, "
                              "the last: 186#555555555555: 6 data bytes, more than the 4 of "
                              "receive row 1; ignored"),
              std::string::npos)
        << longer.out;
    EXPECT_NE(longer.err.find("6 frames of the receive list's identifiers ignored"),
              std::string::npos);

    // A file with no parsable CAN data frame, a missing file and a missing --log value are
    // refused. Only the missing value counts as a usage error.
    gwtest::WriteFile(dir / "empty.log", "not a log\n");
    const Outcome empty = Cli({"simulate", dir.Path(), "--log", dir / "empty.log"});
    EXPECT_EQ(empty.status, cli::kExitInvalid);
    EXPECT_NE(empty.err.find("holds no CAN data frame"), std::string::npos);
    EXPECT_EQ(Cli({"simulate", dir.Path(), "--log", dir / "missing.log"}).status,
              cli::kExitInvalid);
    EXPECT_EQ(Cli({"simulate", dir.Path(), "--log"}).status, cli::kExitUsage);
}

TEST(DeviceCommands, HelpTellsTheCommands) {
    const Outcome general = Cli({"--help"});
    EXPECT_NE(general.out.find("  frames PROJECT_DIR --from-eds FILE [--node N] | --from-log FILE"),
              std::string::npos);
    EXPECT_NE(general.out.find("--log FILE"), std::string::npos);
    const Outcome frames = Cli({"frames", "--help"});
    EXPECT_EQ(frames.status, cli::kExitOk);
    // rfind with position 0 returning 0 means the help text starts with this usage line.
    EXPECT_EQ(frames.out.rfind("Usage: sw40931-cli frames PROJECT_DIR --from-eds FILE", 0), 0u);
    const Outcome simulate = Cli({"simulate", "--help"});
    EXPECT_NE(simulate.out.find("sw40931-cli simulate PROJECT_DIR --log FILE"), std::string::npos);
}

// The built program, once, as an installer runs it.
TEST_F(DeviceFrames, TheProgramWritesTheFrames) {
    Pargen(true);
    gwtest::TempDir scratch;
    // The built executable runs as a separate process with a second temporary directory, so its
    // real exit code 0 is checked rather than an in-process status.
    const Outcome r = gwtest::RunProgram(
        GW_CLI_PATH, {"frames", dir.Path(), "--from-eds", Data("handwritten_node5.dcf")}, scratch);
    EXPECT_EQ(r.status, 0) << r.err;
    // The receive list written by the program is checked for $1A5, the configured Cob-ID the
    // in-process DCF test also expects.
    EXPECT_EQ(Lines(Receive()).size(), 1u);
    EXPECT_NE(Receive().find("Cob_Id=\"$1A5\""), std::string::npos);
}

} // namespace
} // namespace gw
