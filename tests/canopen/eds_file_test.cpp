/*
 * Checks EdsFile, the parser for data sheets. FromText parses text under a name used in messages,
 * and Read loads a file first. Lookups go through Find for any section, Object and SubObject for
 * object sections by index, Value for a key in a found section, and Indexes for the object indexes
 * within a range. Section and key names match in any case, either line end is accepted, and a
 * repeated section or key keeps its first occurrence. The tests also check what is refused as no
 * data sheet, the size limit checked before reading, a large section count, and EvaluateEdsValue,
 * which turns a value's text and an optional node-ID into a 32-bit number or a problem.
 */
#include "canopen/eds_file.h"

#include "canopen/device_pdos.h"
#include "common/errors.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using gw::EdsFile;

// Both sections a data sheet needs; with no object after them, the text is still refused.
const std::string kHeader = "[FileInfo]\nFileName=t.eds\n[DeviceInfo]\nProductName=T\n";

// Replaces every LF of `text` with CRLF.
std::string Crlf(std::string text) {
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

// Runs the call and returns the message of any standard exception it throws, or '(no error)', so a
// missing throw shows as a plain mismatch.
std::string Message(const std::function<void()>& run) {
    try {
        run();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no error)";
}

TEST(EdsFile, FindsSectionsAndKeysInAnyCaseWithEitherLineEnd) {
    // Opens with a UTF-8 byte order mark and a comment line, then mixes case in names, pads values
    // with spaces, repeats a key and a section, and writes a sub-index with a leading zero.
    const std::string text = "\xEF\xBB\xBF; written by hand\n"
                             "[fileinfo]\n"
                             "FileName = t.eds \n"
                             "[DEVICEINFO]\n"
                             "  ; ProductName=commented out\n"
                             "productname=Module\n"
                             "ProductName=second line of the key\n"
                             "[1a00SUB1]\n"
                             "defaultvalue=0x60000108\n"
                             "[1A00Sub01]\n"
                             "DefaultValue=ignored: a second section of that name\n"
                             "[6000]\n"
                             "ParameterName=Inputs = eight\n"
                             "[1A00Value]\n"
                             "1=0x1\n";
    // Every check runs on both the LF text and its CRLF copy.
    for (const std::string& t : {text, Crlf(text)}) {
        const EdsFile f = EdsFile::FromText(t, "t.eds");
        // 'FileName = t.eds ' is trimmed around the equals sign and at its end.
        EXPECT_EQ(f.Value(f.Find("FileInfo"), "FILENAME"), "t.eds");
        // The indented comment line is skipped, and of the two ProductName keys the first wins.
        EXPECT_EQ(f.Value(f.Find("deviceinfo"), "ProductName"), "Module");
        // '1a00SUB1' is found by index and sub-index; '1A00Sub01' names the same sub-object, so it
        // is ignored as a second occurrence.
        EXPECT_EQ(f.Value(f.SubObject(0x1A00, 1), "DefaultValue"), "0x60000108");
        // Only the first '=' splits key from value, so the value keeps 'Inputs = eight'.
        EXPECT_EQ(f.Value(f.Object(0x6000), "parametername"), "Inputs = eight");
        EXPECT_EQ(f.Value(f.Object(0x6000), "DefaultValue"), std::nullopt);
        // 0x1A00 has only sub-object sections, so there is no plain [1A00] section to find.
        EXPECT_EQ(f.Object(0x1A00), nullptr);
        EXPECT_NE(f.Find("1A00Value"), nullptr); // a section, but no object
        // 0x1A00 is listed once, however many sections carry that index.
        EXPECT_EQ(f.Indexes(0x1A00, 0x1BFF), std::vector<std::uint16_t>{0x1A00});
    }
}

TEST(EdsFile, RefusesWhatIsNoDataSheet) {
    const struct {
        std::string text;
        std::string message;
    } cases[] = {
        {"", "it has no [FileInfo] section"},
        {"\x89PNG\r\n\x1A\n\0\0\0\rIHDR", "it has no [FileInfo] section"},
        {"[FileInfo]\n[1000]\n", "it has no [DeviceInfo] section"},
        {kHeader, "it describes no object"},
        {kHeader + "[Comments]\nLines=0\n[1000x]\n[10000]\n[1000sub100]\n",
         "it describes no object"},
    };
    // Each message starts with the file's name and a fixed phrase. Neither [Comments] nor [1000x],
    // [10000] or [1000sub100] counts as an object.
    for (const auto& c : cases)
        EXPECT_EQ(Message([&] { EdsFile::FromText(c.text, "x.eds"); }),
                  "'x.eds' is not an EDS or DCF file: " + c.message)
            << c.text;
}

TEST(EdsFile, RefusesAFileLargerThanAnyDataSheetWithoutReadingIt) {
    gwtest::TempDir dir;
    const std::string path = dir / "huge.eds";
    gwtest::WriteFile(path, kHeader);
    std::filesystem::resize_file(path, gw::kMaxEdsFileBytes + 1); // sparse: nothing to read
    // kMaxEdsFileBytes + 1 = 67108865, so the limit is 64 MiB = 67108864 bytes, and the size in
    // the message comes without reading the file.
    EXPECT_EQ(Message([&] { EdsFile::Read(path); }),
              "'" + path +
                  "' is not an EDS or DCF file: 67108865 bytes, more than the 64 MB a "
                  "data sheet may have");
    // A folder and a missing path both throw FileError rather than the data-sheet error.
    EXPECT_THROW(EdsFile::Read(dir.Path()), gw::FileError);
    EXPECT_THROW(EdsFile::Read(dir / "missing.eds"), gw::FileError);
}

TEST(EdsFile, ReadsAHundredThousandSections) {
    // i % 8000 gives section names 2000 to 9999, whose digits are read as hex indexes, with
    // sub-indexes 0 to 99.
    std::string text = kHeader;
    for (int i = 0; i < 100000; ++i)
        text += "[" + std::to_string(2000 + i % 8000) + "sub" + std::to_string(i % 100) +
                "]\nDefaultValue=" + std::to_string(i) + "\n";
    const EdsFile f = EdsFile::FromText(text, "many.eds");
    // [2000sub0] is written for i = 0 and again for i = 8000; the first occurrence wins, so the
    // value is '0'.
    EXPECT_EQ(f.Value(f.SubObject(0x2000, 0), "DefaultValue"), "0");
    // Every index lies at 0x2000 or above, outside 0x1400 to 0x1BFF, so the list is empty.
    EXPECT_EQ(f.Indexes(0x1400, 0x1BFF), std::vector<std::uint16_t>{});
}

TEST(EvaluateEdsValue, TakesTheIntegerFormsAndTheNodeId) {
    const struct {
        const char* text;
        std::optional<std::uint32_t> value;
        const char* problem;
    } cases[] = {
        {"$NODEID+0x180", 0x185, ""},
        {"0x180+$NODEID", 0x185, ""},
        {"$NODEID+384", 0x185, ""},
        {" $nodeid + 0X180 ", 0x185, ""},
        {"0605", 0x185, ""}, // octal
        {"389", 0x185, ""},
        {"0", 0, ""},
        {"0xFFFFFFFF", 0xFFFFFFFF, ""},
        {"$NODEID+0x80000380", 0x80000385, ""},
        {"08", std::nullopt, "'08' is not an integer"},
        {"", std::nullopt, "'' is not an integer"},
        {"-1", std::nullopt, "'-1' is not an integer"},
        {"0x", std::nullopt, "'0x' is not an integer"},
        {"$NODEID+", std::nullopt, "'$NODEID+' is not an integer"},
        {"0x180 + node", std::nullopt, "'0x180 + node' is not an integer"},
        {"0x10000000000", std::nullopt, "'0x10000000000' does not fit 32 bits"}, // 2^40
        {"0xFFFFFFFF+$NODEID", std::nullopt, "'0xFFFFFFFF+$NODEID' does not fit 32 bits"},
        {"99999999999999999999999", std::nullopt, "'99999999999999999999999' is not an integer"},
    };
    // At node 5: 0x180 + 5 = 0x185, 384 + 5 = 389 = 0x185, and octal 0605 = 389. '08' fails as
    // octal. 0xFFFFFFFF + 5 overflows 32 bits, while a 23-digit decimal is reported as no integer.
    for (const auto& c : cases) {
        const gw::EdsValue v = gw::EvaluateEdsValue(c.text, 5);
        EXPECT_EQ(v.value, c.value) << c.text;
        EXPECT_EQ(v.problem, c.problem) << c.text;
    }
    // Without a node, $NODEID cannot be evaluated, and the problem says so.
    EXPECT_EQ(gw::EvaluateEdsValue("$NODEID+0x180", std::nullopt).problem,
              "'$NODEID+0x180' names the node-ID, and no node-ID is known");
}

} // namespace
