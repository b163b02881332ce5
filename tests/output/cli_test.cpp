// sw40931-cli: the commands in process, and the built program against the core.
#include "cli/cli_commands.h"

#include "common/hex_text.h"
#include "gateway/frame_list.h"
#include "gateway/pargen.h"
#include "output/bank_dump.h"
#include "output/bank_image.h"
#include "output/gsd_file.h"
#include "project_fixture.h"
#include "support/run_program.h"
#include "support/special_files.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>

#include <fcntl.h>
#include <unistd.h>

namespace gw {
namespace {

using gwtest::PargenDocument;
using gwtest::ReceiveDocument;
using gwtest::Row;
using gwtest::Rows;
using gwtest::SendDocument;

using Outcome = gwtest::ProgramOutcome;

// Runs the built program, its output captured in files of `scratch`.
Outcome RunProgram(const std::vector<std::string>& args, const gwtest::TempDir& scratch) {
    // Runs the built executable at the path the build passes in, so that its status and captured
    // streams can be compared with the in-process run.
    return gwtest::RunProgram(GW_CLI_PATH, args, scratch);
}

// Runs the same command line through the command code inside the test process.
Outcome RunInProcess(const std::vector<std::string>& args) {
    return gwtest::RunCliInProcess(args);
}

// A project as the editors leave it: their own save functions write it.
class CliProject : public ::testing::Test {
protected:
    // Saves through the editors' own functions: 30 receive rows with Cob-IDs from 0x181 upward,
    // row 5 marked for delete and row 8 with swap 0x1B, and 12 send rows of length 3 whose Cob-IDs
    // are written as decimal text from 0x201.
    CliProject() {
        std::filesystem::create_directory(project / "bin");
        PargenFields fields;
        fields.sendTime = "250";
        fields.profiId = "$14";
        fields.gsdFromMapping = true;
        SavePargen(project / "pargen.xml", fields);
        FrameGrid receive(FrameListKind::Receive);
        for (int row = 1; row <= MaxFrameRows; ++row)
            receive.SetRow(row, {CobIdText(0x180 + row), "8", row == 8 ? "0x1B" : "0x00",
                                 row == 5 ? "Y" : "N", "Frame " + std::to_string(row)});
        SaveFrameDocument(FrameListKind::Receive, receive, project / "sdo.xml");
        FrameGrid send(FrameListKind::Send);
        for (int row = 1; row <= 12; ++row)
            send.SetRow(row, {std::to_string(0x200 + row), "3", "", "", ""});
        SaveFrameDocument(FrameListKind::Send, send, project / "pdo.xml");
    }

    gwtest::TempDir project;
    gwtest::TempDir scratch;
};

TEST_F(CliProject, ProgramWritesWhatTheCoreBuilds) {
    // Without -o, bank writes the project's bin/bank.bin, which must equal the image the library
    // builds from the same folder.
    const Outcome bank = RunProgram({"bank", project.Path()}, scratch);
    EXPECT_EQ(bank.status, 0) << bank.err;
    const BankImage image = BuildBankImage(project.Path());
    EXPECT_EQ(gwtest::ReadFile(project / "bin/bank.bin"), image.Bytes);

    const Outcome other =
        RunProgram({"bank", project.Path(), "-o", scratch / "other.bin"}, scratch);
    EXPECT_EQ(other.status, 0) << other.err;
    EXPECT_EQ(gwtest::ReadFile(scratch / "other.bin"), image.Bytes);

    // The -o option may come before the project folder as well as after it.
    const Outcome gsd = RunProgram({"gsd", "-o", scratch / "device.gsd", project.Path()}, scratch);
    EXPECT_EQ(gsd.status, 0) << gsd.err;
    EXPECT_EQ(gwtest::ReadFile(scratch / "device.gsd"), GsdText(ComputeGsdCounts(project.Path())));

    // dump-bank prints the same description the library gives for the written bytes, and nothing
    // on standard error.
    const Outcome dump = RunProgram({"dump-bank", project / "bin/bank.bin"}, scratch);
    EXPECT_EQ(dump.status, 0) << dump.err;
    EXPECT_EQ(dump.out, DescribeBankImage(image.Bytes));
    EXPECT_TRUE(dump.err.empty());
}

TEST_F(CliProject, ProgramExitStatus) {
    gwtest::WriteFile(scratch / "junk.bin", "not an image");
    // Status 2 marks a command line that cannot be used, 1 a failure or a finding while running,
    // and 0 success.
    const struct {
        std::vector<std::string> args;
        int status;
        std::string err; // a part of standard error
    } cases[] = {
        {{}, 2, "Usage: sw40931-cli COMMAND"},
        {{"--help"}, 0, ""},
        {{"bank", "--help"}, 0, ""},
        {{"gsd", "--help"}, 0, ""},
        {{"dump-bank", "--help"}, 0, ""},
        {{"frobnicate"}, 2, "unknown command 'frobnicate'"},
        {{"bank"}, 2, "missing PROJECT_DIR"},
        {{"bank", project.Path(), "extra"}, 2, "unexpected argument 'extra'"},
        {{"bank", project.Path(), "-o"}, 2, "option -o needs a file name"},
        {{"bank", project.Path(), "-x"}, 2, "unknown option '-x'"},
        {{"gsd", project.Path()}, 2, "missing -o FILE"},
        {{"dump-bank", "a", "-o", "b"}, 2, "unknown option '-o'"},
        {{"bank", project / "nowhere"},
         1,
         "project folder '" + (project / "nowhere") + "' not found"},
        {{"dump-bank", scratch / "junk.bin"}, 1, "junk.bin' is not a configuration image"},
        {{"check", project.Path()}, 0, ""},
        {{"check", "--help"}, 0, ""},
        {{"check"}, 2, "missing PROJECT_DIR"},
        {{"check", project.Path(), "-o", "x"}, 2, "unknown option '-o'"},
        {{"dump-bank", scratch / "none.bin"}, 1, "Cannot open file"},
        {{"--version"}, 0, ""},
        {{"--data-dir"}, 2, "option --data-dir needs a folder"},
        {{"--data-dir", scratch.Path()}, 2, "Usage: sw40931-cli COMMAND"},
        {{"report", "--help"}, 0, ""},
        {{"simulate", "--help"}, 0, ""},
        // Row 8's swap 0x1B sets bit 0, which belongs to no byte: one finding.
        {{"report", project.Path()}, 1, ""},
        {{"simulate", project.Path(), "--can", "188#0102030405060708"}, 0, ""},
        {{"simulate", project.Path(), "--dp", "00"}, 1, "bytes 1-35 are taken as 00"},
        {{"simulate", project.Path(), "--can", "181#1", "-o", "x"}, 2, "unknown option '-o'"},
    };
    for (const auto& c : cases) {
        std::string line;
        for (const std::string& a : c.args)
            line += a + " ";
        SCOPED_TRACE(line);
        const Outcome o = RunProgram(c.args, scratch);
        EXPECT_EQ(o.status, c.status);
        // err is looked for as a substring, so an empty expectation matches any standard error.
        EXPECT_NE(o.err.find(c.err), std::string::npos) << o.err;
        // Every successful command, including help and version, must print something on standard
        // output.
        if (c.status == 0) {
            EXPECT_FALSE(o.out.empty());
        }
        // The program and the core agree on everything they print.
        const Outcome in = RunInProcess(c.args);
        EXPECT_EQ(in.status, o.status);
        EXPECT_EQ(in.out, o.out);
        EXPECT_EQ(in.err, o.err);
    }
}

TEST_F(CliProject, VersionIsTheProjectsOne) {
    const Outcome o = RunProgram({"--version"}, scratch);
    // The expected text is the program name, the version the build defines and a line end.
    EXPECT_EQ(o.out, std::string("sw40931-cli ") + GW_PROJECT_VERSION + "\n");
}

// A project given by name is looked for in PROJECTS of the data folder the
// windowed program would use.
TEST_F(CliProject, AProjectNameIsFoundInTheDataFolder) {
    namespace fs = std::filesystem;
    // A temp data folder holds a copy of the project under PROJECTS/Pump, so that a bare name can
    // be resolved against it.
    gwtest::TempDir data;
    fs::create_directories(data / "PROJECTS");
    fs::copy(project.Path(), data / "PROJECTS/Pump", fs::copy_options::recursive);
    const std::string bytes = BuildBankImage(project.Path()).Bytes;

    const Outcome o = RunProgram({"--data-dir", data.Path(), "bank", "Pump"}, scratch);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(gwtest::ReadFile(data / "PROJECTS/Pump/bin/bank.bin"), bytes);

    // --data-dir also takes the =value form, and an unknown name is reported with both the name
    // and the PROJECTS path that was tried.
    const Outcome gone = RunProgram({"--data-dir=" + data.Path(), "check", "Gone"}, scratch);
    EXPECT_EQ(gone.status, 1);
    EXPECT_EQ(gone.err, "sw40931-cli check: project folder 'Gone' not found, nor '" +
                            (data / "PROJECTS/Gone") + "'\n");

    // An installed CLI takes the user's data folder, as the program does.
    gwtest::TempDir root;
    fs::create_directories(root / "usr/bin");
    fs::create_directories(root / "usr/share/sw40931");
    fs::create_directories(root / "home/.local/share/sw40931");
    fs::rename(data / "PROJECTS", root / "home/.local/share/sw40931/PROJECTS");
    std::ostringstream out, err;
    // The projects now sit under the home's .local/share folder and the program under usr/bin, and
    // with that layout the bare name resolves to the moved project.
    const cli::Surroundings installed{root / "usr/bin", {"", root / "home"}};
    EXPECT_EQ(cli::Run({"check", "Pump"}, out, err, installed), 0) << err.str();
    EXPECT_NE(out.str().find("PROJECTS/Pump: no errors"), std::string::npos) << out.str();

    // With neither, a name is a folder of the working folder only.
    const Outcome plain = RunInProcess({"check", "Pump"});
    // Without a data folder, the message names only the folder as it was given.
    EXPECT_EQ(plain.err, "sw40931-cli check: project folder 'Pump' not found\n");
}

TEST_F(CliProject, AnInvalidProjectWritesNothing) {
    gwtest::WriteFile(project / "bin/bank.bin", "previous");
    // A send row whose Dimension is not a number fails the build before any output is opened.
    gwtest::WriteFile(project / "pdo.xml", SendDocument({Row{.Dimension = "four"}}));
    const Outcome bank = RunProgram({"bank", project.Path()}, scratch);
    EXPECT_EQ(bank.status, 1);
    EXPECT_EQ(bank.err, "sw40931-cli bank: 'four' is not a valid integer value\n");
    EXPECT_TRUE(bank.out.empty());
    // The earlier bank.bin is kept and no GSD file appears; each error line is prefixed with the
    // command's name.
    EXPECT_EQ(gwtest::ReadFile(project / "bin/bank.bin"), "previous");

    const Outcome gsd = RunProgram({"gsd", project.Path(), "-o", scratch / "device.gsd"}, scratch);
    EXPECT_EQ(gsd.status, 1);
    EXPECT_EQ(gsd.err, "sw40931-cli gsd: 'four' is not a valid integer value\n");
    EXPECT_FALSE(std::filesystem::exists(scratch / "device.gsd"));
}

TEST_F(CliProject, CheckPassesAProjectTheEditorsAccept) {
    const Outcome o = RunProgram({"check", project.Path()}, scratch);
    EXPECT_EQ(o.status, 0) << o.err;
    // The summary counts the rows the fixture filled: 30 receive rows and 12 send rows.
    EXPECT_EQ(o.out,
              project.Path() + ": no errors (11-bit identifiers, 30 receive and 12 send frames)\n");
    EXPECT_TRUE(o.err.empty());
}

TEST_F(CliProject, CheckReportsEveryErrorWithTheEditorsTexts) {
    // 29-bit identifiers, a send time of 0 and address 126 give the two pargen findings that
    // CheckPargenFields reports for these values.
    PargenFields fields;
    fields.canType11Bit = false;
    fields.sendTime = "0";
    fields.profiId = "126";
    SavePargen(project / "pargen.xml", fields);
    FrameGrid receive(FrameListKind::Receive);
    // Row 1's $1FFFFFFF is within 29 bits and passes. Row 2 fails on both its Cob-ID and its
    // length. Row 3 fails twice on its length, once for the range and once for the text.
    receive.SetRow(1, {"$1FFFFFFF", "8", "", "N", ""});
    receive.SetRow(2, {"$20000000", "0", "", "N", ""});
    receive.SetRow(3, {"$181", "abc", "", "N", ""});
    SaveFrameDocument(FrameListKind::Receive, receive, project / "sdo.xml");
    FrameGrid send(FrameListKind::Send);
    send.SetRow(1, {"-1", "8", "", "", ""});
    SaveFrameDocument(FrameListKind::Send, send, project / "pdo.xml");

    const Outcome o = RunInProcess({"check", project.Path()});
    EXPECT_EQ(o.status, 1);
    EXPECT_TRUE(o.out.empty());
    const Findings pargenErrors = CheckPargenFields("0", "10", "126");
    ASSERT_EQ(pargenErrors.size(), 2u);
    // Each finding once, behind its document and row: row 2's Dimension is
    // refused by the editor and by the image alike, and reported once.
    const std::string expected =
        "pargen.xml: " + pargenErrors[0].message + "\n" + "pargen.xml: " + pargenErrors[1].message +
        "\n" + "sdo.xml:2: " + CobIdRangeMessage(2, CobIdWidth::Bits29) + "\n" +
        "sdo.xml:2: " + DimensionRangeMessage(2) + "\n" + "sdo.xml:3: " + DimensionRangeMessage(3) +
        "\n" + "sdo.xml:3: 'abc' is not a valid integer value\n" +
        "pdo.xml:1: " + CobIdRangeMessage(1, CobIdWidth::Bits29) + "\n";
    // The program must report the same lines as the in-process run, in document order (pargen.xml,
    // sdo.xml, pdo.xml) and with rows ascending.
    EXPECT_EQ(o.err, expected);
    EXPECT_EQ(RunProgram({"check", project.Path()}, scratch).err, expected);
}

TEST_F(CliProject, CheckReportsWhatTheEditorsCannotLoad) {
    // A malformed pargen.xml: reported, and the frames checked for 11-bit identifiers.
    gwtest::WriteFile(project / "pargen.xml", "<Par_Gen><Can_Type>0</Par_Gen>");
    FrameGrid receive(FrameListKind::Receive);
    // $800 lies just past 0x7FF, the top of the 11-bit range, so it is only an error because of
    // the 11-bit fallback.
    receive.SetRow(1, {"$800", "8", "", "N", ""});
    SaveFrameDocument(FrameListKind::Receive, receive, project / "sdo.xml");
    // 31 frames, more than an editor holds; the 31st lacks its Cob_Id.
    std::vector<Row> rows = Rows(31, 1);
    // Row 31 (index 30) loses its Cob_Id, which gives pdo.xml a second finding besides its row
    // count.
    rows[30].CobId = std::nullopt;
    gwtest::WriteFile(project / "pdo.xml", SendDocument(rows));

    const Outcome o = RunInProcess({"check", project.Path()});
    EXPECT_EQ(o.status, 1);
    std::vector<std::string> lines;
    std::istringstream in(o.err);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    // The GSD stops at the same malformed pargen.xml: that message is reported once.
    ASSERT_EQ(lines.size(), 4u) << o.err;
    // rfind from position 0 checks that the line starts with the parser's message; the rest of
    // that text is not pinned.
    EXPECT_EQ(lines[0].rfind("pargen.xml: Start-end tags mismatch", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1], "sdo.xml:1: " + CobIdRangeMessage(1, CobIdWidth::Bits11));
    EXPECT_EQ(lines[2], "pdo.xml: " + TooManyFramesMessage(FrameListKind::Send, 31));
    EXPECT_EQ(lines[3],
              "pdo.xml:31: Frame 31 in '" + (project / "pdo.xml") + "' has no attribute 'Cob_Id'");
}

TEST_F(CliProject, OutputsGoToStandardOutputOrIntoAFifoOrADeviceWithoutReplacingIt) {
    const std::string image = BuildBankImage(project.Path()).Bytes;
    const std::string fifo = gwtest::MakeFifo(scratch, "fifo");
    const std::string device = gwtest::MakeNullDevice(scratch, "null");
    // The FIFO's reader is there first, so the write never waits.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    // Export and report first write to files, so that their output with -o - can be compared with
    // those files; report still exits 1 on its finding.
    ASSERT_EQ(RunInProcess({"export", project.Path(), "pdo", "-o", scratch / "pdo.csv"}).status, 0);
    ASSERT_EQ(RunInProcess({"report", project.Path(), "-o", scratch / "report.txt"}).status, 1);
    // '-' sends the output to standard output; a FIFO or device path is written to in place, and
    // the command then prints how many bytes it wrote and where.
    const struct {
        std::vector<std::string> args;
        int status;
        std::string out;
    } cases[] = {
        {{"bank", project.Path(), "-o", "-"}, 0, image},
        {{"gsd", project.Path(), "-o", "-"}, 0, GsdText(ComputeGsdCounts(project.Path()))},
        {{"export", project.Path(), "pdo", "-o", "-"}, 0, gwtest::ReadFile(scratch / "pdo.csv")},
        {{"report", project.Path(), "-o", "-"}, 1, gwtest::ReadFile(scratch / "report.txt")},
        {{"bank", project.Path(), "-o", fifo},
         0,
         "Wrote " + std::to_string(image.size()) + " bytes to " + fifo + "\n"},
        {{"bank", project.Path(), "-o", device},
         0,
         "Wrote " + std::to_string(image.size()) + " bytes to " + device + "\n"},
        {{"gsd", project.Path(), "-o", device}, 0, "Wrote " + device + "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + " -o " + c.args.back());
        const Outcome o = RunInProcess(c.args);
        EXPECT_EQ(o.status, c.status) << o.err;
        EXPECT_TRUE(o.out == c.out) << o.out;
    }
    // Asking for one byte more than the image shows that the single bank write to the FIFO
    // delivered exactly the image and nothing else.
    std::string got(image.size() + 1, '\0');
    EXPECT_EQ(::read(reader, got.data(), got.size()), static_cast<ssize_t>(image.size()));
    got.resize(image.size());
    EXPECT_TRUE(got == image);
    ::close(reader);
    // The FIFO and the device must still be what they were, not replaced by regular files.
    EXPECT_TRUE(gwtest::IsFifo(fifo));
    EXPECT_TRUE(gwtest::IsCharacterDevice(device));
    // The built program writes the image to its standard output byte for byte.
    const Outcome program = RunProgram({"bank", project.Path(), "-o", "-"}, scratch);
    EXPECT_EQ(program.status, 0);
    EXPECT_TRUE(program.out == image);
}

TEST_F(CliProject, InputsThatAreNotRegularFilesAreRefusedBeforeTheyAreRead) {
    const std::string fifo = gwtest::MakeFifo(scratch, "fifo");
    const std::string device = gwtest::MakeNullDevice(scratch, "null");
    // Builds the refusal text; in these cases every command except xml-tree adds its own prefix,
    // and import words the refusal differently.
    const auto refused = [](const std::string& path) {
        return "Cannot read file '" + path + "': it is not a regular file\n";
    };
    const struct {
        std::vector<std::string> args;
        std::string input;
        std::string err;
    } cases[] = {
        {{"dump-bank", fifo}, fifo, "sw40931-cli dump-bank: " + refused(fifo)},
        {{"dump-bank", device}, device, "sw40931-cli dump-bank: " + refused(device)},
        {{"xml-tree", fifo}, fifo, refused(fifo)},
        {{"xml-tree", device}, device, refused(device)},
        {{"firmware", fifo, project / "bin", scratch / "out.sx"},
         fifo,
         "sw40931-cli firmware: " + refused(fifo)},
        {{"import", project.Path(), "sdoaccess", fifo},
         fifo,
         "could not be opened: it is not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.input);
        Outcome o;
        // A true result from RunReleasingFifo is reported as the command having waited on the
        // FIFO; instead, each command must refuse the input with status 1.
        EXPECT_FALSE(gwtest::RunReleasingFifo(c.input, [&] { o = RunInProcess(c.args); }))
            << "the command waited on the FIFO";
        EXPECT_EQ(o.status, 1);
        EXPECT_NE(o.err.find(c.err), std::string::npos) << o.err;
    }
    // The firmware command refused its input before creating its output file.
    EXPECT_FALSE(std::filesystem::exists(scratch / "out.sx"));
}

TEST_F(CliProject, BankMakesTheBinFolderAProjectUnderVersionControlLacks) {
    namespace fs = std::filesystem;
    const std::string image = BuildBankImage(project.Path()).Bytes;
    const std::string bank = project / "bin/bank.bin";
    // The cases run in order on the same project: bin is removed, then bin is present, then bin is
    // a plain file, and that last case fails with the system's text.
    const struct {
        const char* what;
        std::function<void()> prepare;
        int status;
        std::string err;
    } cases[] = {
        {"no bin folder", [&] { fs::remove_all(project / "bin"); }, 0, ""},
        {"a bin folder", [] {}, 0, ""},
        {"a file named bin",
         [&] {
             fs::remove_all(project / "bin");
             gwtest::WriteFile(project / "bin", "x");
         },
         1, "sw40931-cli bank: Cannot write file '" + bank + "': Not a directory\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.prepare();
        const Outcome o = RunInProcess({"bank", project.Path()});
        EXPECT_EQ(o.status, c.status);
        EXPECT_EQ(o.err, c.err);
        if (c.status == 0) {
            // A write to the default path reports the image size and the bank.bin path.
            EXPECT_EQ(o.out, "Wrote " + std::to_string(image.size()) + " bytes to " + bank + "\n");
            EXPECT_TRUE(gwtest::ReadFile(bank) == image);
        }
    }
    // -o names a file: its folder is not made.
    const Outcome other = RunInProcess({"bank", project.Path(), "-o", scratch / "new/bank.bin"});
    // The missing folder makes this a run-time failure, status 1, not a usage error.
    EXPECT_EQ(other.status, 1);
    EXPECT_FALSE(fs::exists(scratch / "new"));
}

} // namespace
} // namespace gw
