/*
 * Checks the configuration image built from a project's sdo.xml, pdo.xml and pargen.xml. The image
 * starts with a 12-byte header, whose little-endian longs at 4 and 8 give where the send records
 * and the parameters start. Then come 8-byte receive records and 7-byte send records, followed by
 * 14 parameter bytes when pargen.xml is present. Record offsets, counts and byte totals are single
 * bytes that wrap modulo 256. The tests also cover how fields are read, failures that stop the
 * build with the document's own text, the buffer limit, and writing bin/bank.bin.
 */
#include "output/bank_image.h"
#include "output/gsd_file.h"

#include "common/errors.h"
#include "common/project_files.h"
#include "project_fixture.h"
#include "support/temp_dir.h"
#include "xml/xml_document.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <utility>
#include <vector>

namespace gw {
namespace {

using gwtest::PargenDocument;
using gwtest::ReceiveDocument;
using gwtest::Row;
using gwtest::Rows;
using gwtest::SendDocument;

// Uses at(), so a position past the end of the image fails the test instead of reading beyond the
// string.
std::uint8_t Byte(const BankImage& image, std::size_t at) {
    return static_cast<std::uint8_t>(image.Bytes.at(at));
}

// Treats the lowest address as the least significant byte, so the bytes 81 01 00 00 give 0x181.
std::uint32_t Long(const BankImage& image, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | Byte(image, at + static_cast<std::size_t>(i));
    return v;
}

// Each test writes only the documents it needs into a fresh temp folder; as the tests below show,
// a list document that is absent adds no records, and an absent pargen.xml adds no parameter
// block.
class BankProject : public ::testing::Test {
protected:
    void Receive(const std::vector<Row>& rows) {
        gwtest::WriteFile(dir / "sdo.xml", ReceiveDocument(rows));
    }
    void Send(const std::vector<Row>& rows) {
        gwtest::WriteFile(dir / "pdo.xml", SendDocument(rows));
    }
    void Pargen(const std::string& text = PargenDocument()) {
        gwtest::WriteFile(dir / "pargen.xml", text);
    }
    BankImage Build() { return BuildBankImage(dir.Path()); }

    gwtest::TempDir dir;
};

TEST_F(BankProject, OffsetsAndTotalsWrapModulo256) {
    // 40 frames of 8 bytes: 320 bytes, so frame 33 starts at 256 = 0 and the total is 64.
    Receive(Rows(40, 8));
    Send(Rows(40, 8));
    Pargen();
    const BankImage image = Build();
    // After the 12-byte header, 40 receive records of 8 bytes put the send block at 332, 40 send
    // records of 7 bytes put the parameters at 612, and the image ends at 626.
    const std::size_t sendAt = 12 + 8 * 40;
    const std::size_t params = sendAt + 7 * 40;
    ASSERT_EQ(image.BankLength(), params + 14);
    EXPECT_EQ(Long(image, 4), sendAt);
    EXPECT_EQ(Long(image, 8), params);
    for (std::size_t i = 0; i < 40; ++i) {
        // The last byte of each record holds where that frame's data starts within the running
        // byte total, so receive frame 33 (i = 32) would start at 256 and reads 0.
        EXPECT_EQ(Byte(image, 12 + 8 * i + 7), (8 * i) % 256) << "receive " << i;
        EXPECT_EQ(Byte(image, sendAt + 7 * i + 6), (8 * i) % 256) << "send " << i;
    }
    // Parameter bytes 10 to 13 hold, in this order, the receive count, the receive byte total, the
    // send count and the send byte total, each modulo 256.
    EXPECT_EQ(Byte(image, params + 10), 40);
    EXPECT_EQ(Byte(image, params + 11), 320 % 256);
    EXPECT_EQ(Byte(image, params + 12), 40);
    EXPECT_EQ(Byte(image, params + 13), 320 % 256);
}

TEST_F(BankProject, EveryRecordOfALongListIsWrittenAndTheCountWraps) {
    Receive(Rows(300, 1));
    Pargen();
    const BankImage image = Build();
    // With no pdo.xml the send block is empty, so the send start in the header equals the
    // parameter start, 12 + 2400 = 2412.
    const std::size_t params = 12 + 8 * 300;
    ASSERT_EQ(image.BankLength(), params + 14);
    EXPECT_EQ(Long(image, 4), params);
    EXPECT_EQ(Long(image, 12 + 8 * 299), 0x100u + 299); // the last record is there
    // 300 one-byte frames wrap both the count and the byte total to 44.
    EXPECT_EQ(Byte(image, params + 10), 300 % 256);
    EXPECT_EQ(Byte(image, params + 11), 300 % 256);
}

TEST_F(BankProject, RecordFieldsAreReadAsTheGatewayExpects) {
    // Each row goes into both lists. The expectations show that a field left out keeps the default
    // $181 Cob-ID and a dimension of 8.
    struct Case {
        Row row;
        std::uint32_t cobId;
        std::uint8_t dimension, swap, del;
    } cases[] = {
        {{.CobId = "$181"}, 0x181, 8, 0, 0},
        {{.CobId = "0x181"}, 0x181, 8, 0, 0},
        {{.CobId = "385"}, 0x181, 8, 0, 0},
        {{.CobId = "$18FF0001", .Dimension = "$3"}, 0x18FF0001, 3, 0, 0},
        {{.CobId = "-1"}, 0xFFFFFFFF, 8, 0, 0},
        {{.Swap = "0x1B"}, 0x181, 8, 0x1B, 0},
        {{.Swap = "300"}, 0x181, 8, 300 % 256, 0},
        {{.Swap = std::nullopt}, 0x181, 8, 0, 0},
        {{.Swap = ""}, 0x181, 8, 0, 0},
        {{.Swap = "junk"}, 0x181, 8, 0, 0},
        {{.Delete = "Y"}, 0x181, 8, 0, 1},
        {{.Delete = "y"}, 0x181, 8, 0, 0},
        {{.Delete = "N"}, 0x181, 8, 0, 0},
        {{.Delete = "Y "}, 0x181, 8, 0, 0},
        {{.Delete = std::nullopt}, 0x181, 8, 0, 0},
    };
    // Cob-IDs accept $ hex, 0x hex and decimal, and -1 is stored as 0xFFFFFFFF. Swap keeps the low
    // byte of its number, so 300 gives 44, and reads as 0 when it is absent, empty or not a
    // number. Delete gives 1 only for exactly 'Y'.
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "Cob_Id " << c.row.CobId.value_or("-") << " Dimension "
                     << c.row.Dimension.value_or("-") << " Swap " << c.row.Swap.value_or("-")
                     << " Delete " << c.row.Delete.value_or("-"));
        Receive({c.row});
        Send({c.row});
        const BankImage image = Build();
        // No pargen.xml is written here, so the image is the header plus one receive record and
        // one send record: 12 + 8 + 7 = 27 bytes, with no parameter block.
        ASSERT_EQ(image.BankLength(), 12u + 8 + 7);
        // The receive record sits at 12 and the send record right behind it at 20, so the send
        // frame's offset byte is at 26.
        EXPECT_EQ(Long(image, 12), c.cobId);
        EXPECT_EQ(Byte(image, 16), c.dimension);
        EXPECT_EQ(Byte(image, 17), c.swap);
        EXPECT_EQ(Byte(image, 18), c.del);
        EXPECT_EQ(Long(image, 20), c.cobId);
        EXPECT_EQ(Byte(image, 24), c.dimension);
        EXPECT_EQ(Byte(image, 25), c.swap);
        EXPECT_EQ(Byte(image, 26), 0); // offset of the first send frame
    }
}

TEST_F(BankProject, ParametersKeepTheirWidths) {
    // A send time of 100 is 64 00; an address typed as $14 is 20; 70000 keeps its low 16 bits.
    Pargen(PargenDocument("1", "100", "$14"));
    BankImage image = Build();
    // With no frames the parameters start right at 12, and the image is 12 + 14 = 26 bytes.
    ASSERT_EQ(image.BankLength(), 26u);
    EXPECT_EQ(image.Bytes.substr(12, 10),
              std::string("\x05\x01\x01\x64\x00\x0A\x00\x14\x0A\x01", 10));

    Pargen(PargenDocument("0", "70000"));
    image = Build();
    // 70000 is 0x11170; its low 16 bits, 0x1170, are stored little-endian at parameter bytes 3 and
    // 4, as 0x70 followed by 0x11.
    EXPECT_EQ(Byte(image, 15), 70000 & 0xFF);
    EXPECT_EQ(Byte(image, 16), (70000 >> 8) & 0xFF);
}

using Files = std::vector<std::pair<std::string, std::string>>;

// Each case writes only the documents it names and expects the build to throw; the expected text
// only has to appear somewhere in what().
TEST(BankImageFailure, ABadDocumentStopsTheBuildWithItsText) {
    const struct {
        const char* what;
        Files files;
        std::string expected; // a part of what()
    } cases[] = {
        {"Cob_Id not a number",
         {{"sdo.xml", ReceiveDocument({Row{.CobId = "abc"}})}},
         "'abc' is not a valid integer value"},
        {"Cob_Id with a trailing blank",
         {{"pdo.xml", SendDocument({Row{.CobId = "12 "}})}},
         "'12 ' is not a valid integer value"},
        {"Dimension empty",
         {{"sdo.xml", ReceiveDocument({Row{.Dimension = ""}})}},
         "'' is not a valid integer value"},
        {"Dimension missing",
         {{"sdo.xml", ReceiveDocument({Row{}, Row{.Dimension = std::nullopt}})}},
         "sdo.xml' has no attribute 'Dimension'"},
        {"Cob_Id missing",
         {{"pdo.xml", SendDocument({Row{.CobId = std::nullopt}})}},
         "Frame 1 in '"},
        {"list element missing",
         {{"pdo.xml", "<Profibus_to_Send_CAN/>"}},
         "Element 'Send_Frames' not found"},
        {"declaration taken as the root",
         {{"sdo.xml", "<?xml version=\"1.0\"?>" + ReceiveDocument({Row{}})}},
         "Element 'Receive_Frames' not found"},
        {"pargen element missing",
         {{"pargen.xml", "<Par_Gen><Can_Baud>5</Can_Baud></Par_Gen>"}},
         "Element 'Can_Type' not found"},
        {"pargen value not a number",
         {{"pargen.xml", PargenDocument("0", "fast")}},
         "'fast' is not a valid integer value"},
        {"malformed pargen", {{"pargen.xml", "<Par_Gen><Can_Baud>5</Par_Gen>"}}, "pargen.xml'"},
        {"malformed list", {{"sdo.xml", "<Profibus_to_Receive_CAN><Receive_Frames>"}}, "sdo.xml'"},
    };
    // In 'Dimension missing' a valid row comes first, so the error comes from the second row; in
    // the declaration case the list element is reported as not found once an XML declaration
    // precedes the root.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        gwtest::TempDir dir;
        for (const auto& [name, text] : c.files)
            gwtest::WriteFile(dir / name, text);
        try {
            BuildBankImage(dir.Path());
            ADD_FAILURE() << "no error";
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
        }
    }
}

// A frame length the editors refuse never reaches the gateway or the master:
// neither output is written, and the error names the document and the row.
TEST(GeneratorFailure, ADimensionOutsideOneToEightStopsBothOutputs) {
    // 264 is 256 + 8, so its low byte alone would look valid, and 2147483647 is the largest int;
    // every value must be refused before any byte is written.
    for (const char* dimension : {"0", "9", "-1", "264", "2147483647"}) {
        SCOPED_TRACE(dimension);
        gwtest::TempDir dir;
        gwtest::WriteFile(dir / "pdo.xml", SendDocument({Row{}, Row{.Dimension = dimension}}));
        std::filesystem::create_directory(dir / "bin");
        gwtest::WriteFile(dir / "bin/bank.bin", "previous");
        const std::string expected =
            "pdo.xml: Error row 2!! CANOpen Dimension must be between 1 and 8. ";
        try {
            // BuildBankImage throws before WriteBankFile is called, so the existing bank.bin keeps
            // its 'previous' content.
            WriteBankFile(dir.Path(), BuildBankImage(dir.Path()));
            ADD_FAILURE() << "image written";
        } catch (const DocumentError& e) {
            EXPECT_EQ(e.what(), expected);
        }
        try {
            // The GSD writer stops on the same row with the same message and creates no
            // device.gsd.
            WriteGsdFile(dir.Path(), dir / "device.gsd");
            ADD_FAILURE() << "GSD written";
        } catch (const DocumentError& e) {
            EXPECT_EQ(e.what(), expected);
        }
        EXPECT_EQ(gwtest::ReadFile(dir / "bin/bank.bin"), "previous");
        EXPECT_FALSE(std::filesystem::exists(dir / "device.gsd"));
    }
}

// A folder, a link to a folder or a dangling link where a document belongs is
// an error naming it, never an empty list or the default parameters.
TEST(GeneratorFailure, ADocumentThatIsNoRegularFileIsAnError) {
    namespace fs = std::filesystem;
    const struct {
        const char* what;
        // Each maker puts something that is not a regular file at a document's path: a folder, a
        // symlink to a folder, or a symlink to a file that does not exist.
        void (*make)(const std::string& path, const std::string& dir);
    } cases[] = {
        {"folder", [](const std::string& p, const std::string&) { fs::create_directory(p); }},
        {"link to a folder",
         [](const std::string& p, const std::string& dir) {
             fs::create_directory(dir + "/elsewhere");
             fs::create_directory_symlink(dir + "/elsewhere", p);
         }},
        {"dangling link", [](const std::string& p,
                             const std::string& dir) { fs::create_symlink(dir + "/gone.xml", p); }},
    };
    for (const auto& c : cases) {
        for (const char* name : {"pargen.xml", "sdo.xml", "pdo.xml"}) {
            SCOPED_TRACE(std::string(c.what) + " " + name);
            gwtest::TempDir dir;
            // Both the image builder and the GSD counting must throw a FileError that names the
            // path, instead of treating the document as absent.
            c.make(dir / name, dir.Path());
            const std::string expected =
                "Cannot read file '" + (dir / name) + "': it is not a regular file";
            try {
                BuildBankImage(dir.Path());
                ADD_FAILURE() << "built";
            } catch (const FileError& e) {
                EXPECT_EQ(e.what(), expected);
            }
            try {
                ComputeGsdCounts(dir.Path());
                ADD_FAILURE() << "counted";
            } catch (const FileError& e) {
                EXPECT_EQ(e.what(), expected);
            }
        }
    }
}

// A list element that is never closed makes parsing fail, and that failure arrives as XmlError.
TEST(BankImageFailure, AMalformedDocumentReportsTheParsersText) {
    gwtest::TempDir dir;
    gwtest::WriteFile(dir / "sdo.xml",
                      "<Profibus_to_Receive_CAN><Receive_Frames></Profibus_to_Receive_CAN>");
    EXPECT_THROW(BuildBankImage(dir.Path()), XmlError);
}

TEST_F(BankProject, AnImagePastTheBufferIsRefused) {
    // 12 + 8 * 12496 + 7 * 3 is exactly the buffer; one more send frame is 7 bytes too many.
    Receive(Rows(12496, 1));
    Send(Rows(3, 1));
    // No pargen.xml is written, so no parameter bytes are added to the 100001 and the header plus
    // the records exactly fill the capacity.
    EXPECT_EQ(Build().BankLength(), kBankImageCapacity);
    Send(Rows(4, 1));
    try {
        Build();
        FAIL() << "built";
    } catch (const BankImageTooLarge& e) {
        // The exception reports the size the image would have had: the capacity plus one more
        // 7-byte send record.
        EXPECT_EQ(e.Size(), kBankImageCapacity + 7);
        EXPECT_STREQ(e.what(), "The configuration image would be 100008 bytes, more than the "
                               "100001 bytes the gateway can hold");
    }
}

TEST_F(BankProject, WritesBankBinInTheBinFolder) {
    Pargen();
    std::filesystem::create_directory(dir / "bin");
    // The older, longer bank.bin is replaced outright, not written over in place: afterwards the
    // file equals the new 26-byte image.
    gwtest::WriteFile(dir / "bin/bank.bin", std::string(500, 'x'));
    const BankImage image = Build();
    WriteBankFile(dir.Path(), image);
    EXPECT_EQ(gwtest::ReadFile(dir / "bin/bank.bin"), image.Bytes);
    EXPECT_EQ(BankFilePath(dir.Path()), dir / "bin/bank.bin");
}

TEST_F(BankProject, AMissingBinFolderIsMadeAndOnlyAFailureToMakeItIsReported) {
    // Version control keeps no empty folder: a checked-out project has no bin.
    const BankImage image = Build();
    WriteBankFile(dir.Path(), image);
    EXPECT_EQ(gwtest::ReadFile(dir / "bin/bank.bin"), image.Bytes);

    const struct {
        const char* what;
        std::string project;
        std::string error;
    } cases[] = {
        {"no project folder", dir / "gone",
         "Cannot write file '" + (dir / "gone/bin/bank.bin") + "': No such file or directory"},
        {"a file named bin", dir / "plain",
         "Cannot write file '" + (dir / "plain/bin/bank.bin") + "': Not a directory"},
    };
    // Only bin itself is created: a missing project folder is an error and is not made, and a
    // plain file named bin is neither replaced nor changed.
    std::filesystem::create_directory(dir / "plain");
    gwtest::WriteFile(dir / "plain/bin", "x");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            WriteBankFile(c.project, image);
            ADD_FAILURE() << "written";
        } catch (const FileError& e) {
            EXPECT_EQ(std::string(e.what()), c.error);
        }
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "gone"));
    EXPECT_EQ(gwtest::ReadFile(dir / "plain/bin"), "x");
}

} // namespace
} // namespace gw
