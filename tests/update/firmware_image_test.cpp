// The firmware build: bank records, one stage's merge with its checks and
// results, and the five stages with their stage files.
#include "update/firmware_image.h"

#include "support/temp_dir.h"
#include "update/firmware_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <functional>

using namespace gw;
using gwtest::AddressRange;
using gwtest::BankBytes;
using gwtest::BankRange;
using gwtest::Entries;
using gwtest::MakeFirmware;
using gwtest::ReadFile;
using gwtest::WriteFile;

namespace {

// Splits on `eol`, keeping a last line that lacks it; a trailing `eol` adds no empty line, and
// empty text gives no lines. CR LF is the default because the merge writes every line with it.
std::vector<std::string> Lines(const std::string& text, const std::string& eol = "\r\n") {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find(eol, at);
        if (end == std::string::npos) {
            lines.push_back(text.substr(at));
            break;
        }
        lines.push_back(text.substr(at, end - at));
        at = end + eol.size();
    }
    return lines;
}

// Two uppercase hex digits per byte, matching how records spell their data.
std::string Hex(const std::string& bytes) {
    std::string s;
    char two[3];
    for (unsigned char b : bytes) {
        std::snprintf(two, sizeof two, "%02X", b);
        s += two;
    }
    return s;
}

// Puts a CR before each LF, turning fixture text into what the merge writes when it copies a
// source unchanged.
std::string WithCrLf(const std::string& lfText) {
    std::string s;
    for (char c : lfText) {
        if (c == '\n')
            s += '\r';
        s += c;
    }
    return s;
}

TEST(SRecord, Checksum) {
    const struct {
        std::string record; // without its checksum
        int checksum;
    } cases[] = {
        {"S224388000" + std::string(64, '0'), 0x23},
        {"S1137AF00A0A0D0000000000000000000000000000", 0x61},
        {"S9030000", 0xFC},
        {"S2043880ff", 0x44}, // lowercase digits read as well
    };
    // Each record is given without its checksum; e.g. S9030000 sums to 3, so the expected checksum
    // is 0xFC.
    for (const auto& c : cases)
        EXPECT_EQ(SRecordChecksum(c.record), c.checksum) << c.record;
    const std::uint8_t data[] = {0x01, 0xAB};
    // The product's encoder must match the fixture's: count 06, address 3C8010, two data bytes,
    // checksum.
    EXPECT_EQ(S2Record(0x3C8010, data, 2), gwtest::S2Line(0x3C8010, {0x01, 0xAB}));
}

TEST(SRecord, AWholeRecordHasItsCountOfPairsAndItsChecksum) {
    const struct {
        const char* record;
        bool intact;
    } cases[] = {
        {"S9030000FC", true},    {"S1137AF00A0A0D0000000000000000000000000061", true},
        {"S2043880ff44", true},  {"S9030000FD", false}, // checksum
        {"S9040000FC", false},                          // count says one pair more
        {"S9030000FC00", false},                        // a pair more than the count
        {"S903000", false},                             // cut short
        {"S9030G00FC", false},                          // not hexadecimal
        {"S900", false},                                // no checksum at all
    };
    // A record is intact only when its count equals the number of pairs after it and the last pair
    // is the right checksum.
    for (const auto& c : cases)
        EXPECT_EQ(SRecordIntact(c.record), c.intact) << c.record;
}

TEST(SRecord, BankRecordsCoverTheBankFromItsFile) {
    const std::string bytes = BankBytes(3);
    const std::vector<std::string> lines = Lines(BankRecords(3, bytes));
    // A bank is 0x4000 bytes, so 0x4000 / 32 gives 512 records, each with count 0x24; bank 3
    // starts at 0x388000 + 2 * 0x10000 = 0x3A8000.
    ASSERT_EQ(lines.size(), 512u);
    EXPECT_TRUE(lines[0].starts_with("S2243A8000")) << lines[0];
    for (int i = 0; i < 512; ++i) {
        const std::uint32_t address = 0x3A8000 + 32 * i;
        const std::vector<std::uint8_t> data(bytes.begin() + 32 * i, bytes.begin() + 32 * i + 32);
        ASSERT_EQ(lines[i], gwtest::S2Line(address, data)) << i;
    }
    // An empty bank file still yields records from the bank's start address, zero-filled as the
    // next test shows.
    EXPECT_EQ(BankRecords(1, "").substr(0, 10), "S224388000");
}

TEST(SRecord, ShortBankFileIsFilledWithZerosAndLongOneCut) {
    const std::string shortFile = BankBytes(2, 100);
    std::string filled = shortFile + std::string(0x4000 - 100, '\0');
    EXPECT_EQ(BankRecords(2, shortFile), BankRecords(2, filled));
    // Record 3 holds bytes 96 to 127: four from the file, then zeros.
    const std::string record3 = Lines(BankRecords(2, shortFile))[3];
    // Offset 10 skips "S2", the count pair and six address digits; the 64 digits are the 32 data
    // bytes, of which the file supplies 4 (8 digits) and zeros fill the other 56.
    EXPECT_EQ(record3.substr(10, 64), Hex(shortFile.substr(96, 4)) + std::string(56, '0'));
    // A longer file is cut at 0x4000 bytes; BankBytes gives the same first 0x4000 bytes at any
    // size, so the records must match.
    EXPECT_EQ(BankRecords(2, BankBytes(2, 0x5000)), BankRecords(2, BankBytes(2)));
}

TEST(SRecord, StageAndBankNames) {
    EXPECT_EQ(StageFileName(1), "\xC2\xB0"
                                "B1\xC2\xB0.sx");
    EXPECT_EQ(BankFileName(5), "bank5.bin");
    EXPECT_EQ(BankStart(1), 0x388000u);
    EXPECT_EQ(BankStart(5), 0x3C8000u);
    EXPECT_EQ(BankFileNotFoundMessage(4), "File bank4.bin Not Found,Abort Procedure");
}

// A project folder with a bin folder holding the five bank files.
class Merge : public ::testing::Test {
protected:
    // Each test gets a fresh temporary folder with a bin subfolder and all five bank files.
    Merge() {
        std::filesystem::create_directory(dir / "bin");
        Reset();
    }

    // Rewrites every bank file and restores the folder settings, so a case that removed a file or
    // changed a folder leaves nothing behind for the next.
    void Reset() {
        for (int stage = 1; stage <= 5; ++stage)
            WriteFile(dir / ("bin/" + BankFileName(stage)), BankBytes(stage));
        folders = {dir.Path() + "/", dir.Path() + "/bin/", "New_fw.sx"};
    }

    // The input is always rewritten to in.sx before merging; output names are taken inside the
    // project folder, as the tests read them from `dir`.
    MergeOutcome Run(int stage, const std::string& input, const std::string& output = "out.sx",
                     bool ask = false, const MergeCallbacks& callbacks = {}) {
        WriteFile(dir / "in.sx", input);
        return MergeBank(folders, stage, ask, output, dir / "in.sx", callbacks);
    }

    gwtest::TempDir dir;
    FirmwareFolders folders;
};

TEST_F(Merge, BankRecordsTakeThePlaceOfTheFirstRecordInRange) {
    const std::string source =
        MakeFirmware({{0x380000, 0x380040}, BankRange(1), {0x38C000, 0x38C020}});
    const MergeOutcome m = Run(1, source);
    EXPECT_EQ(m.result, kBankInserted);
    EXPECT_EQ(m.message, "");
    const std::vector<std::string> in = Lines(source, "\n");
    const std::vector<std::string> out = Lines(ReadFile(dir / "out.sx"));
    ASSERT_EQ(out.size(), in.size()); // 512 records replaced by 512
    const std::vector<std::string> bank = Lines(BankRecords(1, BankBytes(1)));
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (i >= 3 && i < 3 + 512)
            EXPECT_EQ(out[i], bank[i - 3]) << i;
        else
            EXPECT_EQ(out[i], in[i]) << i;
    }
    EXPECT_TRUE(ReadFile(dir / "out.sx").ends_with("S9030000FC\r\n"));
    // The merge leaves no intermediate file in the bin folder.
    EXPECT_FALSE(std::filesystem::exists(dir / "bin/Bin.sx"));
}

TEST_F(Merge, ASourceWithoutTheBankIsCopiedUnchanged) {
    // The source holds bank 2's range only, so a stage 1 merge finds nothing to replace; with CR
    // LF endings the copy is byte for byte.
    const std::string source = WithCrLf(MakeFirmware({{0x380000, 0x380100}, BankRange(2)}));
    const MergeOutcome m = Run(1, source);
    EXPECT_EQ(m.result, kBankNotFound);
    EXPECT_EQ(m.message, "");
    EXPECT_EQ(ReadFile(dir / "out.sx"), source);
}

TEST_F(Merge, EveryLineEndIsReadAndWrittenAsCrLf) {
    // LF, CR LF and a lone CR, a last line without its end, an empty line.
    const std::string source = "S0030000FC\rS1050000AABB95\r\n\nS5030001FB\nS9030000FC";
    std::vector<std::pair<int, int>> progress;
    MergeCallbacks callbacks;
    callbacks.progress = [&](int position, int maximum) {
        progress.push_back({position, maximum});
    };
    EXPECT_EQ(Run(2, source, "out.sx", false, callbacks).result, kBankNotFound);
    // The empty line survives, and the last line gains a CR LF.
    EXPECT_EQ(ReadFile(dir / "out.sx"),
              "S0030000FC\r\nS1050000AABB95\r\n\r\nS5030001FB\r\nS9030000FC\r\n");
    ASSERT_GE(progress.size(), 3u);
    EXPECT_EQ(progress.front(), std::make_pair(0, 0));
    // Progress starts at 0 of 0 and ends with position equal to maximum, 512 + 5 for this
    // five-line source.
    EXPECT_EQ(progress.back(), std::make_pair(512 + 5, 512 + 5));
}

TEST_F(Merge, LineEndsDoNotChangeTheResultOfABigFirmware) {
    // Larger than the read buffer, so lines and line ends straddle its refills.
    const std::vector<AddressRange> ranges = {{0x340000, 0x3D0000}};
    std::string expected;
    for (const std::string eol : {"\r\n", "\n", "\r"}) {
        SCOPED_TRACE(eol.size() == 2 ? "CR LF" : eol == "\n" ? "LF" : "CR");
        const std::string source = MakeFirmware(ranges, eol);
        ASSERT_GT(source.size(), 1u << 20);
        WriteFile(dir / "src.sx", source);
        const FirmwareBuild build =
            BuildFirmwareImage(folders, dir / "src.sx", {true, true, true, true, true});
        ASSERT_FALSE(build.failed) << build.message;
        const std::string built = ReadFile(dir / "New_fw.sx");
        if (expected.empty()) {
            expected = built;
            // Only the banks differ from the source.
            EXPECT_EQ(built.size(), source.size());
            // Bank 1 begins 0x48000 bytes into the range, far past the first 0x8000 characters,
            // which must therefore be copied as they are.
            EXPECT_EQ(built.substr(0, 0x8000), source.substr(0, 0x8000));
        }
        // Each line-end style must produce the same bytes, since all are written as CR LF.
        EXPECT_TRUE(built == expected);
    }
}

TEST_F(Merge, TheQuestionInsertsAMissingBankBeforeTheEnd) {
    // The source has no bank 4 range, so only the question can place the bank.
    const std::string source = MakeFirmware({{0x380000, 0x380020}});
    for (const bool yes : {true, false}) {
        int asked = 0;
        MergeCallbacks callbacks;
        callbacks.insertAnyway = [&] {
            ++asked;
            return yes;
        };
        const MergeOutcome m = Run(4, source, "out.sx", true, callbacks);
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(m.result, yes ? kBankInserted : kBankNotFound);
        const std::vector<std::string> out = Lines(ReadFile(dir / "out.sx"));
        // Header, one data record and the end record, plus the 512 bank records when the answer is
        // yes.
        ASSERT_EQ(out.size(), yes ? 3u + 512 : 3u);
        EXPECT_EQ(out.back(), "S9030000FC");
        if (yes) {
            // Inserted records go right after the existing data, before the end record.
            EXPECT_EQ(out[2], Lines(BankRecords(4, BankBytes(4)))[0]);
        }
    }
    // Without `ask` nobody is asked.
    MergeCallbacks never;
    // Fails the test if the merge asks at all.
    never.insertAnyway = [] {
        ADD_FAILURE() << "asked";
        return true;
    };
    EXPECT_EQ(Run(4, source, "out.sx", false, never).result, kBankNotFound);
}

TEST_F(Merge, EachMissingFileEndsTheStageWithItsMessage) {
    const std::string source = MakeFirmware({BankRange(3)});
    struct Case {
        const char* what;
        std::function<void()> breakIt;
        int stage;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"input", [&] { std::filesystem::remove(dir / "in.sx"); }, 3, kMsgSxNotFound},
        {"new name", [&] { folders.NewSxName = ""; }, 3, kMsgNewSxNotFound},
        {"name leaving the folder", [&] { folders.NewSxName = "../x.sx"; }, 3, kMsgNewSxNotFound},
        {"bin folder", [&] { folders.BinDir = dir / "nobin/"; }, 3, kMsgBinDirNotFound},
        {"bank 3", [&] { std::filesystem::remove(dir / "bin/bank3.bin"); }, 3,
         "File bank3.bin Not Found,Abort Procedure"},
        {"bank 5", [&] { std::filesystem::remove(dir / "bin/bank5.bin"); }, 5,
         "File bank5.bin Not Found,Abort Procedure"},
        {"output folder", [&] { folders.OutputDir = dir / "gone/"; }, 3, kMsgNewSxNotCreated},
    };
    // Reset runs before each case, so each case breaks exactly one thing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        WriteFile(dir / "in.sx", source);
        c.breakIt();
        const MergeOutcome m = MergeBank(folders, c.stage, false, "out.sx", dir / "in.sx");
        EXPECT_EQ(m.result, kMergeFailed);
        EXPECT_EQ(m.message, c.message);
        // A failed stage must not leave a partial output.
        EXPECT_FALSE(std::filesystem::exists(dir / "out.sx"));
    }
}

TEST_F(Merge, BrokenInputFailsAndKeepsTheEarlierOutput) {
    // An existing output must survive a failed merge.
    WriteFile(dir / "out.sx", "earlier\r\n");
    const struct {
        const char* what;
        std::string source;
    } cases[] = {
        {"no end record", MakeFirmware({BankRange(1)}, "\n", 32, false)},
        {"address not hexadecimal", "S0030000FC\nS224G88000\nS9030000FC\n"},
        {"address cut short", "S2243880\nS9030000FC\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const MergeOutcome m = Run(1, c.source);
        EXPECT_EQ(m.result, kMergeFailed);
        EXPECT_EQ(m.message, kMsgNewSxNotCreated);
        EXPECT_EQ(ReadFile(dir / "out.sx"), "earlier\r\n");
        // Besides keeping out.sx, the failed merge leaves no other file behind.
        EXPECT_EQ(Entries(dir.Path()), (std::vector<std::string>{"bin", "in.sx", "out.sx"}));
    }
}

TEST_F(Merge, RecordsAcrossTheBankEdgeKeepTheirBytesOutsideIt) {
    // 16-byte records shifted by 8: one starts before the bank and one ends after it.
    const AddressRange bank = BankRange(1);
    // Records start at bank.first - 0x28, so the third spans the bank's start by 8 bytes and one
    // spans its end from bank.end - 8; only the bytes outside the bank are kept from those two.
    const std::string source = MakeFirmware({{bank.first - 0x28, bank.end + 0x28}}, "\n", 16);
    EXPECT_EQ(Run(1, source).result, kBankInserted);
    const std::vector<std::string> out = Lines(ReadFile(dir / "out.sx"));
    auto bytes = [](std::uint32_t first, std::uint32_t end) {
        std::vector<std::uint8_t> b;
        for (std::uint32_t a = first; a < end; ++a)
            b.push_back(gwtest::FirmwareByte(a));
        return b;
    };
    // Header, two whole records, the head of the third, the bank, the tail.
    ASSERT_EQ(out.size(), 1u + 3 + 512 + 3 + 1);
    EXPECT_EQ(out[3], gwtest::S2Line(bank.first - 8, bytes(bank.first - 8, bank.first)));
    EXPECT_EQ(out[4], Lines(BankRecords(1, BankBytes(1)))[0]);
    // Index 516 is 4 + 512, the first line after the bank.
    EXPECT_EQ(out[516], gwtest::S2Line(bank.end, bytes(bank.end, bank.end + 8)));
    EXPECT_EQ(out[517], gwtest::S2Line(bank.end + 8, bytes(bank.end + 8, bank.end + 24)));
}

TEST_F(Merge, BuildRunsTheSelectedStagesAndRemovesItsStageFiles) {
    const std::string source =
        MakeFirmware({BankRange(1), BankRange(2), BankRange(3), BankRange(5)});
    WriteFile(dir / "src.sx", source);
    const FirmwareBuild build =
        BuildFirmwareImage(folders, dir / "src.sx", {true, true, true, true, true});
    EXPECT_FALSE(build.failed);
    EXPECT_EQ(build.message, "");
    EXPECT_EQ(build.results[0], kBankInserted);
    EXPECT_EQ(build.results[3], kBankNotFound);
    // The source lacks bank 4's range, so stage 4 is the only stage not finding its bank.
    EXPECT_EQ(build.BanksNotFound(), std::vector<int>{4});
    // The build removes its stage files and leaves the source unchanged.
    EXPECT_EQ(Entries(dir.Path()), (std::vector<std::string>{"New_fw.sx", "bin", "src.sx"}));
    EXPECT_EQ(ReadFile(dir / "src.sx"), source);

    // The same by hand, stage after stage.
    std::string input = dir / "src.sx";
    // Chaining the stages by hand must give the build's bytes, each stage reading the previous
    // stage's output.
    for (int stage = 1; stage <= 5; ++stage) {
        MergeBank(folders, stage, false, "by_hand" + std::to_string(stage), input);
        input = dir / ("by_hand" + std::to_string(stage));
    }
    EXPECT_EQ(ReadFile(dir / "New_fw.sx"), ReadFile(input));
}

TEST_F(Merge, UnselectedStagesPassTheirInputOn) {
    const std::string source = MakeFirmware({BankRange(1), BankRange(2), BankRange(3)});
    WriteFile(dir / "src.sx", source);
    // Banks 1 and 2 only: the new file is the output of stage 2.
    const FirmwareBuild build =
        BuildFirmwareImage(folders, dir / "src.sx", {true, true, false, false, false});
    EXPECT_FALSE(build.failed);
    // An unselected stage records no result.
    EXPECT_FALSE(build.results[2].has_value());
    MergeBank(folders, 1, false, "one", dir / "src.sx");
    MergeBank(folders, 2, false, "two", dir / "one");
    EXPECT_EQ(ReadFile(dir / "New_fw.sx"), ReadFile(dir / "two"));

    // No bank at all: the source itself, byte for byte, and the source stays.
    std::filesystem::remove(dir / "New_fw.sx");
    // With nothing selected, New_fw.sx is the LF source copied unchanged, with no CR LF
    // conversion.
    EXPECT_FALSE(BuildFirmwareImage(folders, dir / "src.sx", {}).failed);
    EXPECT_EQ(ReadFile(dir / "New_fw.sx"), source);
    EXPECT_EQ(ReadFile(dir / "src.sx"), source);
}

TEST_F(Merge, AFailedStageEndsTheBuild) {
    WriteFile(dir / "New_fw.sx", "from an earlier run");
    const struct {
        const char* what;
        std::string source;
        std::function<void()> breakIt;
        int failedStage;
        std::string message;
    } cases[] = {
        {"no end record", MakeFirmware({BankRange(1)}, "\n", 32, false), [] {}, 1,
         kMsgNewSxNotCreated},
        {"bank 3 missing", MakeFirmware({BankRange(1)}),
         [&] { std::filesystem::remove(dir / "bin/bank3.bin"); }, 3,
         "File bank3.bin Not Found,Abort Procedure"},
        {"source missing", "", [&] { std::filesystem::remove(dir / "src.sx"); }, 1, kMsgSxNotFound},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The source is rewritten before each case because the last case removes it.
        WriteFile(dir / "src.sx", c.source);
        c.breakIt();
        const FirmwareBuild build =
            BuildFirmwareImage(folders, dir / "src.sx", {true, true, true, true, true});
        EXPECT_TRUE(build.failed);
        EXPECT_EQ(build.message, c.message);
        // The failing stage records kMergeFailed, and the loop below checks that later stages
        // never ran.
        EXPECT_EQ(build.results[c.failedStage - 1], kMergeFailed);
        for (int later = c.failedStage + 1; later <= 5; ++later)
            EXPECT_FALSE(build.results[later - 1].has_value()) << later;
        for (int stage = 1; stage <= 5; ++stage)
            EXPECT_FALSE(std::filesystem::exists(dir / StageFileName(stage))) << stage;
        // A failed build keeps the earlier New_fw.sx.
        EXPECT_EQ(ReadFile(dir / "New_fw.sx"), "from an earlier run");
    }

    // A pass-through stage whose input is missing fails too.
    std::filesystem::remove(dir / "src.sx");
    // Even with every stage unselected, the missing source is reported.
    const FirmwareBuild build = BuildFirmwareImage(folders, dir / "src.sx", {});
    EXPECT_TRUE(build.failed);
    EXPECT_EQ(build.message, kMsgSxNotFound);
}

TEST_F(Merge, TheSourcesBrokenRecordsAreCountedOnceHoweverManyStagesRun) {
    std::string source = MakeFirmware({BankRange(1), BankRange(2)});
    // Line 2 (in bank 1) with a wrong checksum; a comment line is no record.
    const std::size_t line2 = source.find('\n') + 1;
    const std::size_t end2 = source.find('\n', line2);
    source[end2 - 1] = source[end2 - 1] == '0' ? '1' : '0';
    // The comment line sits between records and must not count as one, broken or intact.
    source.insert(end2 + 1, "; built by hand\n");
    WriteFile(dir / "src.sx", source);
    const struct {
        std::array<bool, kBankCount> selected;
        std::uint64_t records; // 0: nothing read
    } cases[] = {
        {{true, true, true, true, true}, 1 + 1024 + 1},
        {{false, true, false, false, false}, 1 + 1024 + 1},
        {{}, 0},
    };
    for (const auto& c : cases) {
        const FirmwareBuild build = BuildFirmwareImage(folders, dir / "src.sx", c.selected);
        EXPECT_FALSE(build.failed) << build.message;
        EXPECT_EQ(build.source.records, c.records);
        EXPECT_EQ(build.source.broken, c.records ? 1u : 0u);
        EXPECT_EQ(build.source.firstBrokenLine, c.records ? 2u : 0u);
    }
}

TEST_F(Merge, TheWindowsBuildWritesTheNewFileAlsoWhenNoBankWasFound) {
    // Only a build that must place a bank leaves the earlier file.
    WriteFile(dir / "src.sx", MakeFirmware({{0x100000, 0x100100}}));
    for (const bool needsBank : {false, true}) {
        SCOPED_TRACE(needsBank);
        WriteFile(dir / "New_fw.sx", "from an earlier run");
        for (const std::array<bool, kBankCount> selected :
             {std::array<bool, kBankCount>{true, true, false, false, false},
              std::array<bool, kBankCount>{true, true, true, true, true}}) {
            const FirmwareBuild build =
                BuildFirmwareImage(folders, dir / "src.sx", selected, {}, needsBank);
            // Only when a bank must be placed does finding none fail the build and keep the
            // earlier file.
            EXPECT_EQ(build.failed, needsBank);
            EXPECT_EQ(build.message, needsBank ? kMsgNoBankPlaced : "");
            EXPECT_EQ(ReadFile(dir / "New_fw.sx") == "from an earlier run", needsBank);
        }
    }
}

TEST_F(Merge, ACancelledBuildLeavesTheEarlierFirmwareAndNothingElse) {
    WriteFile(dir / "New_fw.sx", "from an earlier run");
    WriteFile(dir / "src.sx",
              MakeFirmware({BankRange(1), BankRange(2), {0x100000, 0x140000}}, "\r\n"));
    for (int askedAt : {1, 200, 400}) { // in stage 1, later in it, in stage 2
        SCOPED_TRACE(askedAt);
        int asked = 0;
        MergeCallbacks callbacks;
        callbacks.progress = [](int, int) {};
        // Cancels on the call numbered `askedAt`, so the count shows the build asks no more after
        // a yes.
        callbacks.cancelled = [&] { return ++asked >= askedAt; };
        const FirmwareBuild build = BuildFirmwareImage(
            folders, dir / "src.sx", {true, true, false, false, false}, callbacks);
        EXPECT_EQ(asked, askedAt) << "the build stops at the first yes";
        EXPECT_TRUE(build.failed);
        EXPECT_TRUE(build.cancelled);
        // Cancellation sets `failed` and `cancelled` but gives no message.
        EXPECT_EQ(build.message, "");
        EXPECT_TRUE(ReadFile(dir / "New_fw.sx") == "from an earlier run");
        // A cancelled build leaves neither stage files nor a new firmware.
        EXPECT_EQ(Entries(dir.Path()), (std::vector<std::string>{"New_fw.sx", "bin", "src.sx"}));
    }
    MergeCallbacks never;
    never.cancelled = [] { return false; };
    const FirmwareBuild build =
        BuildFirmwareImage(folders, dir / "src.sx", {true, true, false, false, false}, never);
    EXPECT_FALSE(build.failed || build.cancelled);
    // The same build without cancelling completes, and stage 2 places its bank.
    EXPECT_TRUE(build.results[1] == kBankInserted);
}

TEST(FlashWriter, PathAndParameterText) {
    // The program path is the given folder joined with the tool's name.
    EXPECT_EQ(FlashWriterProgramPath("/opt/tool"), "/opt/tool/VozedUzida");
    EXPECT_EQ(FlashWriterNotFoundMessage(), "VozedUzida Not Found, Procedure Aborted");
    // The firmware path is quoted so its space survives, then come a fixed two-byte separator and
    // the number as text.
    EXPECT_EQ(FlashWriterParameterText("/p q/New_sx58204.sx", 2), "\"/p q/New_sx58204.sx\"\xC2\xB6"
                                                                  "2");
    EXPECT_EQ(FlashWriterParameterText("/p/New.sx", 0), "\"/p/New.sx\"\xC2\xB6"
                                                        "0");
}

} // namespace
