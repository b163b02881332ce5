// sw40931-cli firmware: its output checked by an independent S-record tool
// (srec_cat, srec_cmp and srec_info of the srecord package), its messages and
// exit status.
#include "cli/cli_commands.h"
#include "update/firmware_image.h"

#include "support/run_program.h"
#include "support/special_files.h"
#include "support/temp_dir.h"
#include "update/firmware_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <thread>
#include <vector>

#include <unistd.h>

using gwtest::BankBytes;
using gwtest::BankRange;
using gwtest::Entries;
using gwtest::MakeFirmware;
using gwtest::ProgramOutcome;
using gwtest::ReadFile;
using gwtest::RunProgram;
using gwtest::S2Lines;
using gwtest::WriteFile;

namespace {

// Six zero-padded hex digits, the form given to srec_cat: 0x1000 becomes "0x001000".
std::string Hex(std::uint32_t v) {
    char s[16];
    std::snprintf(s, sizeof s, "0x%06X", v);
    return s;
}

// Each test gets two fresh folders: dir holds the source, bin/bank1..5.bin and the outputs, and
// scratch is handed to RunProgram. Banks 1 to 4 are 0x4000 bytes (the 16384 named in messages) and
// bank 5 only 1000, so runs that include bank 5 report it filled up.
class FirmwareCommand : public ::testing::Test {
protected:
    FirmwareCommand() {
        std::filesystem::create_directory(dir / "bin");
        for (int stage = 1; stage <= 5; ++stage)
            WriteFile(dir / ("bin/bank" + std::to_string(stage) + ".bin"),
                      BankBytes(stage, stage == 5 ? 1000 : 0x4000)); // bank 5 is short
    }

    // Runs the binary at GW_CLI_PATH through RunProgram, with the subcommand put in front of the
    // test's arguments.
    ProgramOutcome Cli(const std::vector<std::string>& args) {
        std::vector<std::string> all{"firmware"};
        all.insert(all.end(), args.begin(), args.end());
        return RunProgram(GW_CLI_PATH, all, scratch);
    }

    // Runs the same arguments through gw::cli::Run in this process, so the test's own threads,
    // such as a FIFO reader, run beside it.
    ProgramOutcome InProcess(const std::vector<std::string>& args) {
        std::vector<std::string> all{"firmware"};
        all.insert(all.end(), args.begin(), args.end());
        std::ostringstream out, err;
        ProgramOutcome o;
        o.status = gw::cli::Run(all, out, err);
        o.out = out.str();
        o.err = err.str();
        return o;
    }

    // srec_cat's own splice: the source without the banks' ranges, and each
    // bank file at its address, filled with zeros to the bank's size.
    void ExpectedBySrecCat(const std::vector<int>& banks, const std::string& target) {
        std::vector<std::string> args{dir / "src.sx"};
        // Every -exclude follows src.sx, so each one filters the source before any bank input is
        // listed.
        for (int bank : banks) {
            const gwtest::AddressRange r = BankRange(bank);
            args.insert(args.end(), {"-exclude", Hex(r.first), Hex(r.end)});
        }
        for (int bank : banks) {
            const gwtest::AddressRange r = BankRange(bank);
            // -offset moves each binary from address 0 to its bank's start, and -fill pads a short
            // file such as bank 5 with zeros up to r.end.
            args.insert(args.end(),
                        {dir / ("bin/bank" + std::to_string(bank) + ".bin"), "-binary", "-offset",
                         Hex(r.first), "-fill", "0x00", Hex(r.first), Hex(r.end)});
        }
        args.insert(args.end(), {"-o", target});
        const ProgramOutcome o = RunProgram("srec_cat", args, scratch);
        // An ASSERT in a helper only returns from the helper, and the calling test goes on with
        // whatever expected.sx then holds.
        ASSERT_EQ(o.status, 0) << o.err;
    }

    gwtest::TempDir dir;
    gwtest::TempDir scratch;
};

TEST_F(FirmwareCommand, SrecordToolsSeeTheSourceWithTheBanksReplaced) {
    // Code below, between and above the banks; around bank 2 the records are
    // 16 bytes long and shifted by 8, so two of them cross the bank's edges.
    const gwtest::AddressRange b2 = BankRange(2);
    // The three pieces share their end addresses, so the image has no gap; an S0 header and an S9
    // end record frame it.
    WriteFile(dir / "src.sx", "S00600004844521B\n" + S2Lines({0x380000, b2.first - 0x18}) +
                                  S2Lines({b2.first - 0x18, b2.end + 0x18}, "\n", 16) +
                                  S2Lines({b2.end + 0x18, 0x3D0000}) + "S9030000FC\n");

    // The short bank 5 is filled up as srec_cat fills it, and told.
    const std::string shortBank = "sw40931-cli firmware: " + dir / "bin/bank5.bin" +
                                  " holds 1000 bytes, a bank 16384: filled up with 00\n";
    // "--banks=5,3" is checked against the splice of {3, 5}, so the order of the list does not
    // change the output.
    const struct {
        std::vector<std::string> option;
        std::vector<int> banks;
        std::string err;
    } cases[] = {
        {{}, {1, 2, 3, 4, 5}, shortBank},
        {{"--banks", "1,2"}, {1, 2}, ""},
        {{"--banks=5,3"}, {3, 5}, shortBank},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.banks.size());
        std::vector<std::string> args{dir / "src.sx", dir / "bin", dir / "out.sx"};
        args.insert(args.end(), c.option.begin(), c.option.end());
        const ProgramOutcome ours = Cli(args);
        ASSERT_EQ(ours.status, 0) << ours.err;
        EXPECT_EQ(ours.err, c.err);

        // srec_cmp compares the data at each address, not the record layout, so our records may be
        // cut differently from srec_cat's.
        ExpectedBySrecCat(c.banks, dir / "expected.sx");
        const ProgramOutcome same =
            RunProgram("srec_cmp", {dir / "out.sx", dir / "expected.sx"}, scratch);
        EXPECT_EQ(same.status, 0) << same.out << same.err;
        const ProgramOutcome info = RunProgram("srec_info", {dir / "out.sx"}, scratch);
        EXPECT_EQ(info.status, 0) << info.err;
    }

    // The peers do notice a wrong checksum and a wrong byte.
    std::string out = ReadFile(dir / "out.sx");
    // Finds the first S2 record that is not the file's first line; the output ends its lines with
    // CRLF, and + 2 skips the CRLF.
    const std::size_t line = out.find("\r\nS2") + 2;
    std::string badSum = out;
    // Swaps the last two characters before that record's CRLF, the two hex digits of its checksum.
    std::swap(badSum[out.find("\r\n", line) - 1], badSum[out.find("\r\n", line) - 2]);
    WriteFile(dir / "bad.sx", badSum);
    EXPECT_NE(RunProgram("srec_info", {dir / "bad.sx"}, scratch).status, 0);
    // The last run placed banks 3 and 5, so a splice of banks 1 to 4 must differ from it, and
    // srec_cmp must say so.
    ExpectedBySrecCat({1, 2, 3, 4}, dir / "expected.sx");
    EXPECT_NE(RunProgram("srec_cmp", {dir / "out.sx", dir / "expected.sx"}, scratch).status, 0);
}

TEST_F(FirmwareCommand, ABankMissingFromTheSourceIsReportedAndTheFileWritten) {
    const std::string source = MakeFirmware({BankRange(1), BankRange(2), BankRange(4)});
    WriteFile(dir / "src.sx", source);
    const ProgramOutcome o = InProcess({dir / "src.sx", dir / "bin", dir / "out.sx"});
    EXPECT_EQ(o.status, 0);
    // The note on the short bank file comes first, then the missing banks in ascending order, and
    // the command still exits 0.
    EXPECT_EQ(o.err, "sw40931-cli firmware: " + dir / "bin/bank5.bin" +
                         " holds 1000 bytes, a bank 16384: filled up with 00\n"
                         "sw40931-cli firmware: bank 3 not found in the firmware\n"
                         "sw40931-cli firmware: bank 5 not found in the firmware\n");
    EXPECT_EQ(o.out, "Wrote " + dir / "out.sx" + "\n");
    EXPECT_TRUE(std::filesystem::exists(dir / "out.sx"));
    // Only the new file joins the folder: the stage files are gone.
    EXPECT_EQ(Entries(dir.Path()), (std::vector<std::string>{"bin", "out.sx", "src.sx"}));
}

TEST_F(FirmwareCommand, FailuresEndWithTheMessageAndNoNewFile) {
    const struct {
        const char* what;
        std::string source;
        std::vector<std::string> extra;
        std::string message;
    } cases[] = {
        {"no end record",
         MakeFirmware({BankRange(1)}, "\n", 32, false),
         {},
         "no bank was placed: '" + dir / "src.sx" + "' has no end record (S9)"},
        {"no source", "", {}, "File *.Sx Not Found,Abort Procedure"},
        {"bank file missing",
         MakeFirmware({BankRange(1)}),
         {"--banks", "1,4"},
         "File bank4.bin Not Found,Abort Procedure"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty source string stands for no src.sx at all.
        if (c.source.empty())
            std::filesystem::remove(dir / "src.sx");
        else
            WriteFile(dir / "src.sx", c.source);
        // bank4.bin is gone in all three cases; the expected messages show that the source's fault
        // is reported instead of the missing bank file in the first two.
        std::filesystem::remove(dir / "bin/bank4.bin");
        std::vector<std::string> args{dir / "src.sx", dir / "bin", dir / "out.sx"};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const ProgramOutcome o = Cli(args);
        // Status 1 for these failures, whereas UsageErrors expects 2.
        EXPECT_EQ(o.status, 1);
        EXPECT_EQ(o.err, "sw40931-cli firmware: " + c.message + "\n");
        EXPECT_FALSE(std::filesystem::exists(dir / "out.sx"));
    }
}

// An S3 record (four address bytes) of 16 bytes of the firmware's pattern.
std::string S3Line(std::uint32_t address) {
    // The count byte 21 covers 4 address bytes, 16 data bytes and 1 checksum byte.
    std::vector<std::uint8_t> bytes{
        21, static_cast<std::uint8_t>(address >> 24), static_cast<std::uint8_t>(address >> 16),
        static_cast<std::uint8_t>(address >> 8), static_cast<std::uint8_t>(address)};
    for (std::uint32_t i = 0; i < 16; ++i)
        bytes.push_back(gwtest::FirmwareByte(address + i));
    unsigned sum = 0;
    for (std::uint8_t b : bytes)
        sum += b;
    // The ones' complement of the low byte of the sum of count, address and data: a sum of 0x1A3
    // gives ~0xA3 & 0xFF = 0x5C.
    bytes.push_back(static_cast<std::uint8_t>(~sum & 0xFF));
    std::string line = "S3";
    char two[3];
    for (std::uint8_t b : bytes) {
        std::snprintf(two, sizeof two, "%02X", b);
        line += two;
    }
    return line;
}

TEST_F(FirmwareCommand, ASpliceThatPlacesNoBankFailsAndLeavesOutAsItWas) {
    // S3 records for the first 0x100 bytes of bank 1, closed by an S7 end record instead of S9, so
    // the tool reports no S9.
    std::string s3 = "S00600004844521B\n";
    for (std::uint32_t a = BankRange(1).first; a < BankRange(1).first + 0x100; a += 16)
        s3 += S3Line(a) + "\n";
    s3 += "S70500000000FA\n";
    const std::string noEnd = "no bank was placed: '" + dir / "src.sx" + "' has no end record (S9)";
    const struct {
        const char* what;
        std::string source;
        std::string err; // the last line of standard error
    } cases[] = {
        {"banks in S3 records", s3, noEnd},
        {"a file that is no firmware", "hello\n", noEnd},
        {"no bank's range", MakeFirmware({{0x100000, 0x100400}}), "no bank was placed"},
        {"an end record alone", "S9030000FC\n", "no bank was placed"},
    };
    for (const auto& c : cases) {
        WriteFile(dir / "src.sx", c.source);
        // Each case runs with and without an earlier out.sx, and with the default banks and with
        // --banks 1; a splice that places nothing must leave out.sx absent or untouched.
        for (const bool earlier : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (earlier ? ", over an earlier file" : ""));
            if (earlier)
                WriteFile(dir / "out.sx", "earlier");
            else
                std::filesystem::remove(dir / "out.sx");
            for (const std::vector<std::string>& banks :
                 {std::vector<std::string>{}, {"--banks", "1"}}) {
                std::vector<std::string> args{dir / "src.sx", dir / "bin", dir / "out.sx"};
                args.insert(args.end(), banks.begin(), banks.end());
                const ProgramOutcome o = InProcess(args);
                EXPECT_EQ(o.status, 1);
                EXPECT_EQ(o.out, "");
                // ends_with, because earlier lines may hold notes, such as the short bank 5 in the
                // runs with default banks.
                EXPECT_TRUE(o.err.ends_with("sw40931-cli firmware: " + c.err + "\n")) << o.err;
                EXPECT_EQ(std::filesystem::exists(dir / "out.sx"), earlier);
                if (earlier) {
                    EXPECT_EQ(ReadFile(dir / "out.sx"), "earlier");
                }
                // bin and src.sx, plus out.sx when it was there before: no stage file is left
                // behind.
                EXPECT_EQ(Entries(dir.Path()).size(), earlier ? 3u : 2u);
            }
        }
    }
}

TEST_F(FirmwareCommand, BrokenRecordsAndBankFilesOfAnotherSizeAreToldAndCopiedAsBefore) {
    // Line 3 (in bank 1) with a wrong checksum, line 516 (after it) a byte short.
    std::vector<std::string> lines;
    {
        std::istringstream in(MakeFirmware({BankRange(1), {0x3D0000, 0x3D0100}}));
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
    }
    lines[2].back() = lines[2].back() == '0' ? '1' : '0';
    // Removes the two hex characters just before the checksum, one data byte, so the record's
    // count no longer matches its length.
    lines[515].erase(lines[515].size() - 4, 2);
    std::string source;
    for (const std::string& line : lines)
        source += line + "\n";
    WriteFile(dir / "src.sx", source);
    // 20000 bytes is more than the 16384 of a bank, so the file is cut to the bank's size.
    WriteFile(dir / "bin/bank1.bin", BankBytes(1, 20000));

    const ProgramOutcome o =
        InProcess({dir / "src.sx", dir / "bin", dir / "out.sx", "--banks", "1,5"});
    EXPECT_EQ(o.status, 0);
    const std::string p = "sw40931-cli firmware: ";
    EXPECT_EQ(o.err, p + dir / "src.sx" +
                         ": 2 records have a wrong checksum or length (the first in line 3); "
                         "copied as they are\n" +
                         p + dir / "bin/bank1.bin" +
                         " holds 20000 bytes, a bank 16384: cut to the bank's size\n" + p +
                         dir / "bin/bank5.bin" +
                         " holds 1000 bytes, a bank 16384: filled up with 00\n" + p +
                         "bank 5 not found in the firmware\n");
    // The record outside the bank is copied as it was, the one inside replaced.
    const std::string out = ReadFile(dir / "out.sx");
    // Records are searched with CRLF because the output ends lines that way, while the edited
    // lines were split on \n.
    EXPECT_NE(out.find(lines[515] + "\r\n"), std::string::npos);
    EXPECT_EQ(out.find(lines[2] + "\r\n"), std::string::npos);
}

TEST_F(FirmwareCommand, StageFilesNeverTakeTheNameOfAFileThatWasThere) {
    namespace fs = std::filesystem;
    // The cases place the source, the output or user files under the names of the stage files.
    const std::string stage1 = gw::StageFileName(1);
    const std::string source = MakeFirmware({BankRange(1), BankRange(2)});
    WriteFile(dir / "src.sx", source);
    // A plain run gives the reference that every case must match, except the run with bank 2
    // alone.
    ASSERT_EQ(InProcess({dir / "src.sx", dir / "bin", dir / "reference.sx"}).status, 0);
    const std::string reference = ReadFile(dir / "reference.sx");
    const struct {
        const char* what;
        std::string source;                 // inside st/
        std::string out;                    // inside st/
        std::vector<std::string> userFiles; // inside st/, holding "mine"
    } cases[] = {
        {"the new firmware named as a stage file", "", stage1, {}},
        {"the source named as one", stage1, "new.sx", {}},
        {"files of the stage names beside the new firmware",
         "",
         "new.sx",
         {stage1, gw::StageFileName(2), gw::StageFileName(3), gw::StageFileName(4)}},
    };
    for (const auto& c : cases) {
        for (const std::vector<std::string>& banks :
             {std::vector<std::string>{}, {"--banks", "1,2"}, {"--banks", "2"}}) {
            SCOPED_TRACE(std::string(c.what) + " with " + std::to_string(banks.size()) +
                         " options");
            fs::remove_all(dir / "st");
            fs::create_directory(dir / "st");
            const std::string src = c.source.empty() ? dir / "src.sx" : dir / ("st/" + c.source);
            WriteFile(src, source);
            for (const std::string& name : c.userFiles)
                WriteFile(dir / ("st/" + name), "mine");
            std::vector<std::string> args{src, dir / "bin", dir / ("st/" + c.out)};
            args.insert(args.end(), banks.begin(), banks.end());
            const ProgramOutcome o = InProcess(args);
            EXPECT_EQ(o.status, 0) << o.err;
            EXPECT_EQ(o.out, "Wrote " + dir / ("st/" + c.out) + "\n");
            // banks[1] == "2" picks out only {"--banks", "2"}, since the other two-element list is
            // "1,2".
            if (banks.size() == 2 && banks[1] == "2") {
                // Bank 1 as the source holds it: only bank 2 replaced.
                EXPECT_TRUE(ReadFile(dir / ("st/" + c.out)) != reference);
            } else {
                EXPECT_TRUE(ReadFile(dir / ("st/" + c.out)) == reference);
            }
            EXPECT_TRUE(ReadFile(src) == source);
            for (const std::string& name : c.userFiles)
                EXPECT_EQ(ReadFile(dir / ("st/" + name)), "mine") << name;
            std::vector<std::string> expected = c.userFiles;
            expected.push_back(c.out);
            if (!c.source.empty())
                expected.push_back(c.source);
            // Sorted to match the order of Entries and deduplicated, in case the output shares a
            // name with a listed file.
            std::sort(expected.begin(), expected.end());
            expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
            EXPECT_EQ(Entries(dir / "st"), expected);
        }
    }
}

TEST_F(FirmwareCommand, ANewFirmwareThatCannotBeWrittenIsNamedWithTheReason) {
    WriteFile(dir / "src.sx", MakeFirmware({BankRange(1)}));
    WriteFile(dir / "ro.sx", "earlier");
    // owner_read alone makes ro.sx read-only for its owner; the tool must say so and leave the
    // content as it was.
    std::filesystem::permissions(dir / "ro.sx", std::filesystem::perms::owner_read);
    std::filesystem::create_directory(dir / "folder");
    const struct {
        std::string out;
        std::string err;
    } cases[] = {
        {dir / "none/out.sx", "'" + dir / "none/out.sx" + "': No such file or directory"},
        {dir / "ro.sx", "'" + dir / "ro.sx" + "': the file is read-only"},
        {dir / "folder", "'" + dir / "folder" + "': Is a directory"},
    };
    for (const auto& c : cases) {
        // Stage 1 writes a stage file beside it, stage 5 the file itself.
        for (const std::vector<std::string>& banks :
             {std::vector<std::string>{}, {"--banks", "1"}, {"--banks", "5"}}) {
            SCOPED_TRACE(c.out + " " + testing::PrintToString(banks));
            std::vector<std::string> args{dir / "src.sx", dir / "bin", c.out};
            args.insert(args.end(), banks.begin(), banks.end());
            const ProgramOutcome o = InProcess(args);
            EXPECT_EQ(o.status, 1);
            // ends_with, since notes such as the one on the short bank 5 may come first.
            EXPECT_TRUE(o.err.ends_with("sw40931-cli firmware: Cannot write file " + c.err + "\n"))
                << o.err;
        }
    }
    EXPECT_EQ(ReadFile(dir / "ro.sx"), "earlier");
    // Nine failed runs (three targets, three bank choices) leave no stage file or partial output
    // in dir.
    EXPECT_EQ(Entries(dir.Path()), (std::vector<std::string>{"bin", "folder", "ro.sx", "src.sx"}));
}

TEST_F(FirmwareCommand, AFifoAsTheNewFirmwareIsWrittenWhereItStands) {
    WriteFile(dir / "src.sx", MakeFirmware({BankRange(1), BankRange(2)}));
    ASSERT_EQ(InProcess({dir / "src.sx", dir / "bin", dir / "reference.sx"}).status, 0);
    const std::string fifo = gwtest::MakeFifo(dir, "fifo");
    // A second name of the FIFO releases the reader should the FIFO be replaced.
    ASSERT_EQ(::link(fifo.c_str(), (dir / "fifo2").c_str()), 0);
    std::string received;
    // The reader thread blocks opening the FIFO for reading until the CLI, in this process, opens
    // it for writing.
    std::thread reader([&] { received = ReadFile(fifo); });
    const ProgramOutcome o = InProcess({dir / "src.sx", dir / "bin", fifo});
    // false means the reader finished on its own, because the CLI wrote into this FIFO; true would
    // mean fifo2 had to release it.
    EXPECT_FALSE(gwtest::RunReleasingFifo(dir / "fifo2", [&] { reader.join(); }));
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_TRUE(received == ReadFile(dir / "reference.sx"));
    // The node is still a FIFO and has not been replaced by a regular file.
    EXPECT_TRUE(gwtest::IsFifo(fifo));
}

TEST_F(FirmwareCommand, UsageErrors) {
    // Each case must exit 2 with the usage text: too few or too many arguments, --banks without a
    // list or with a bad one (0, 6, an empty item, a trailing comma, a repeat, 12), the option
    // given twice, and an unknown option.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"a.sx", "bin"},
        {"a.sx", "bin", "out.sx", "more"},
        {"a.sx", "bin", "out.sx", "--banks"},
        {"a.sx", "bin", "out.sx", "--banks", "0"},
        {"a.sx", "bin", "out.sx", "--banks", "6"},
        {"a.sx", "bin", "out.sx", "--banks", "1,,2"},
        {"a.sx", "bin", "out.sx", "--banks", "1,2,"},
        {"a.sx", "bin", "out.sx", "--banks", "2,2"},
        {"a.sx", "bin", "out.sx", "--banks", "12"},
        {"a.sx", "bin", "out.sx", "--banks", "1", "--banks", "2"},
        {"a.sx", "bin", "out.sx", "--bank", "1"},
    };
    for (const auto& args : cases) {
        const ProgramOutcome o = InProcess(args);
        EXPECT_EQ(o.status, 2) << testing::PrintToString(args);
        EXPECT_TRUE(o.err.starts_with("sw40931-cli firmware: ")) << o.err;
        EXPECT_NE(o.err.find("Usage: sw40931-cli firmware"), std::string::npos) << o.err;
    }
    // "--help" after the subcommand prints the usage to standard output with status 0.
    const ProgramOutcome help = InProcess({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.starts_with("Usage: sw40931-cli firmware")) << help.out;
    std::ostringstream out, err;
    // A top-level --help, without the subcommand, must still show the firmware synopsis.
    EXPECT_EQ(gw::cli::Run({"--help"}, out, err), 0);
    EXPECT_NE(out.str().find("firmware SOURCE.sx BINDIR OUT.sx [--banks LIST]"), std::string::npos);
}

} // namespace
