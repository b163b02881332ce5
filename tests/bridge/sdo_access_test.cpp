/*
 * Checks how the two SDO access tables, a and b, are loaded from and saved to sdoaccess.xml,
 * exported to CSV lines and imported from sheets. Each entry's conf code carries both its table
 * and its RW flag: bit zero set means table B and 16 means an RW of "1", so 0, 16, 1 and 17 cover
 * the four cases. Each table has 1500 rows, and column 0 shows the row number minus one. Columns 1
 * to 8 hold RW, IndexA, SubindexA, devIDB, IndexB, SubindexB, nbyteB and mnemonico. Load replaces
 * what the tables held, save writes only filled rows, and both take table A before table B.
 */
#include "bridge/sdo_access.h"

#include "bridge_test_support.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

using gw::SdoAccessTables;

// Short form of RowCells, which gives columns 1 to 8 and leaves out column 0's row label.
std::vector<std::string> Row(const gw::EntryTable& t, int row) {
    return t.RowCells(row);
}

TEST(SdoAccessLoad, ConfPicksTableAndRwFlagMissingNameIsEmpty) {
    gwtest::TempDir dir;
    const std::string path = dir / "sdoaccess.xml";
    gwtest::WriteFile(path,
                      "<anything>"
                      "<a conf=\"16\" IndexA=\"0x2000\" SubindexA=\"1\" devIDB=\"5\" "
                      "IndexB=\"0x6000\" SubindexB=\"2\" nbyteB=\"4\" mnemonico=\"speed\"/>"
                      "<b conf=\"17\" IndexA=\"0x2100\" SubindexA=\"0\" devIDB=\"6\" "
                      "IndexB=\"0x6100\" SubindexB=\"0\" nbyteB=\"2\"/>"
                      "<c conf=\"0\" IndexA=\"x\" SubindexA=\"\" devIDB=\"\" IndexB=\"\" "
                      "SubindexB=\"\" nbyteB=\"\" mnemonico=\"\"/>"
                      "<d conf=\"$23\" IndexA=\"i\" SubindexA=\"s\" devIDB=\"d\" IndexB=\"I\" "
                      "SubindexB=\"S\" nbyteB=\"n\" mnemonico=\"m\"/>"
                      "</anything>");
    SdoAccessTables t;
    // Set before the load, to show that loading clears what an earlier show left in the table.
    t.a.SetCell(8, 5, "from an earlier show");
    const gw::BridgeLoad r = gw::LoadSdoAccess(path, t);
    EXPECT_TRUE(r.fileFound);
    EXPECT_FALSE(r.error);
    using V = std::vector<std::string>;
    // conf 16 is table A with RW "1".
    EXPECT_EQ(Row(t.a, 1), (V{"1", "0x2000", "1", "5", "0x6000", "2", "4", "speed"}));
    EXPECT_EQ(Row(t.a, 2), (V{"0", "x", "", "", "", "", "", ""}));
    // conf 17 is table B with RW "1"; the entry's missing mnemonico attribute reads as an empty
    // cell rather than an error.
    EXPECT_EQ(Row(t.b, 1), (V{"1", "0x2100", "0", "6", "0x6100", "0", "2", ""}));
    EXPECT_EQ(Row(t.b, 2), (V{"0", "i", "s", "d", "I", "S", "n", "m"})); // 0x23: B, no RW
    EXPECT_EQ(t.a.Cell(8, 5), "");
    // Row 1500 is a table's last row, and its column 0 shows 1499, one less than the row.
    EXPECT_EQ(t.a.Cell(0, 1500), "1499");
}

TEST(SdoAccessLoad, AnErrorKeepsTheRowsReadBeforeItAndSaysWhere) {
    gwtest::TempDir dir;
    const std::string path = dir / "sdoaccess.xml";
    const char* good = "<r conf=\"0\" IndexA=\"1\" SubindexA=\"\" devIDB=\"\" IndexB=\"\" "
                       "SubindexB=\"\" nbyteB=\"\"/>";
    // A missing required attribute and a non-integer conf each end the load at entry 2.
    const std::pair<std::string, std::string> cases[] = {
        {std::string("<sdo>") + good + "<r conf=\"0\" IndexA=\"2\"/></sdo>",
         "entry 2: the attribute 'SubindexA' is missing"},
        {std::string("<sdo>") + good + "<r conf=\"yes\"/></sdo>",
         "entry 2: 'yes' is not a valid integer value"},
    };
    for (const auto& [doc, error] : cases) {
        gwtest::WriteFile(path, doc);
        SdoAccessTables t;
        const gw::BridgeLoad r = gw::LoadSdoAccess(path, t);
        EXPECT_EQ(r.error.value_or(""), error);
        // Entry 1 stays in row 1 with IndexA "1", and row 2 stays empty.
        EXPECT_EQ(t.a.Cell(2, 1), "1");
        EXPECT_FALSE(t.a.RowFilled(2));
    }
    // A document cut inside its first tag gives an error rather than an empty load.
    gwtest::WriteFile(path, "<sdo><r conf=\"0\"");
    SdoAccessTables t;
    EXPECT_TRUE(gw::LoadSdoAccess(path, t).error);
    EXPECT_FALSE(gw::LoadSdoAccess(dir / "none.xml", t).fileFound);
}

TEST(SdoAccessSave, WritesFilledEntriesTableAThenBAndRoundTrips) {
    gwtest::TempDir dir;
    SdoAccessTables t;
    t.b.SetCell(1, 3, "1");
    t.b.SetCell(2, 3, "0x2100");
    t.a.SetCell(8, 7, "only a name");
    t.a.SetCell(1, 9, "0"); // as every loaded row has it: not an entry by itself
    // "yes" is not "1", so this row saves with conf 0, but it is still written because its IndexA
    // is filled.
    t.a.SetCell(1, 2, "yes");
    t.a.SetCell(2, 2, "0x2000");
    t.a.SetCell(1, 1, "1");
    t.a.SetCell(3, 1, "a \"quoted\" & <odd>");
    // Filled rows are written in row order without gaps, A before B. In attributes, ", & and < are
    // escaped, while > is written as it is.
    EXPECT_EQ(gw::SdoAccessDocumentText(t),
              "<sdo>"
              "<row conf=\"16\" IndexA=\"\" SubindexA=\"a &quot;quoted&quot; &amp; &lt;odd>\" "
              "devIDB=\"\" IndexB=\"\" SubindexB=\"\" nbyteB=\"\" mnemonico=\"\"/>"
              "<row conf=\"0\" IndexA=\"0x2000\" SubindexA=\"\" devIDB=\"\" IndexB=\"\" "
              "SubindexB=\"\" nbyteB=\"\" mnemonico=\"\"/>"
              "<row conf=\"0\" IndexA=\"\" SubindexA=\"\" devIDB=\"\" IndexB=\"\" SubindexB=\"\" "
              "nbyteB=\"\" mnemonico=\"only a name\"/>"
              "<row conf=\"17\" IndexA=\"0x2100\" SubindexA=\"\" devIDB=\"\" IndexB=\"\" "
              "SubindexB=\"\" nbyteB=\"\" mnemonico=\"\"/>"
              "</sdo>");

    const std::string path = dir / "sdoaccess.xml";
    gw::SaveSdoAccess(path, t);
    SdoAccessTables back;
    gw::LoadSdoAccess(path, back);
    EXPECT_EQ(back.a.RowCells(1), t.a.RowCells(1));
    EXPECT_EQ(back.a.Cell(1, 2), "0"); // "yes" is no RW flag
    // The name-only row 7 comes back as row 3, being the third entry written; table B's row 3
    // comes back as its row 1.
    EXPECT_EQ(back.a.Cell(8, 3), "only a name");
    EXPECT_EQ(back.b.RowCells(1), t.b.RowCells(3));
    // Saving and loading the loaded tables again changes nothing, so the compacted rows are a
    // fixed point.
    gw::SaveSdoAccess(path, back);
    SdoAccessTables again;
    gw::LoadSdoAccess(path, again);
    EXPECT_EQ(again, back);
}

TEST(SdoAccessSave, TheFirstCellXmlCannotHoldIsFoundInTableOrder) {
    SdoAccessTables t;
    // Empty tables have no unfit cell.
    EXPECT_FALSE(gw::FirstUnfitSdoAccessCell(t));
    // A tab is allowed in XML text, so B's row 3 is never reported; the bell in B's row 5 is.
    t.b.SetCell(8, 3, "tab\tis fine");
    t.b.SetCell(4, 5, std::string("bell\a"));
    t.a.SetCell(3, 9,
                "\xFF"
                "bad");
    const auto unfit = gw::FirstUnfitSdoAccessCell(t);
    ASSERT_TRUE(unfit);
    // Table A (0) is searched before table B, so the 0xFF in A's row 9 is found first, though B's
    // row 5 is also unfit.
    EXPECT_EQ(unfit->table, 0);
    EXPECT_EQ(unfit->row, 9);
    EXPECT_EQ(unfit->column, 3);
    // The message counts rows from 0, as column 0 does, so row 9 is named row 8; column 3 is named
    // Subindex.
    EXPECT_EQ(unfit->message, "Error row 8!! Subindex: character 1 (byte 0xFF, not UTF-8) cannot "
                              "be stored in an XML document. ");
    t.a.SetCell(3, 9, "");
    EXPECT_EQ(gw::FirstUnfitSdoAccessCell(t)->row, 5);
}

TEST(SdoAccessLoad, EntriesBeyondATableAreCountedNotShown) {
    gwtest::TempDir dir;
    std::string doc = "<sdo>";
    // 1502 entries with conf 0 fill table A's 1500 rows and leave two over; the last entry, conf
    // 1, goes to table B.
    for (int i = 0; i < 1502; ++i)
        doc += "<r conf=\"0\" IndexA=\"" + std::to_string(i) +
               "\" SubindexA=\"\" devIDB=\"\" IndexB=\"\" SubindexB=\"\" nbyteB=\"\"/>";
    doc += "<r conf=\"1\" IndexA=\"b\" SubindexA=\"\" devIDB=\"\" IndexB=\"\" SubindexB=\"\" "
           "nbyteB=\"\"/></sdo>";
    gwtest::WriteFile(dir / "sdoaccess.xml", doc);
    SdoAccessTables t;
    const gw::BridgeLoad r = gw::LoadSdoAccess(dir / "sdoaccess.xml", t);
    // The two extra A entries are only counted in leftOut, while table B's entry still loads.
    EXPECT_EQ(r.leftOut, 2);
    EXPECT_EQ(t.a.Cell(2, 1500), "1499");
    EXPECT_EQ(t.b.Cell(2, 1), "b");
    EXPECT_EQ(gw::EntriesLeftOutMessage("sdoaccess.xml", 2),
              "The document sdoaccess.xml holds 2 entries more than its tables hold; they are not "
              "shown, and OK will not keep them.");
}

TEST(SdoAccessExport, WritesEveryRowWithTitlesAndCodes) {
    SdoAccessTables t;
    t.a.SetCell(1, 1, "1");
    t.a.SetCell(2, 1, "0x2000");
    t.a.SetCell(1, 2, "yes");
    t.b.SetCell(1, 1, "1");
    t.b.SetCell(8, 2, "b, with comma");
    const std::vector<std::string> lines = gwtest::SplitCrLf(gw::CsvText(gw::SdoAccessCsvLines(t)));
    // 3002 lines: for each table, a title line plus its 1500 rows, empty ones included.
    ASSERT_EQ(lines.size(), 3002u);
    EXPECT_EQ(lines[0], "0,Index,Subindex,devID,Index,Subindex,nbyte,mnemonico,");
    // The first field is the conf code: RW "1" in A gives 16, "yes" gives 0, and table B's rows
    // give 17 and 1.
    EXPECT_EQ(lines[1], "16,0x2000,,,,,,,");
    EXPECT_EQ(lines[2], "0,,,,,,,,");
    EXPECT_EQ(lines[1500], "0,,,,,,,,");
    EXPECT_EQ(lines[1501], "1,Index,Subindex,devID,Index,Subindex,nbyte,mnemonico,");
    EXPECT_EQ(lines[1502], "17,,,,,,,,");
    // A cell holding a comma is quoted in the CSV text.
    EXPECT_EQ(lines[1503], "1,,,,,,,\"b, with comma\",");
    EXPECT_EQ(lines[3001], "1,,,,,,,,");
}

// A sheet made from an export: its first row is taken as the column names,
// table B's title line is recognised and skipped.
TEST(SdoAccessImport, AnExportImportsBackIntoTheSameTables) {
    SdoAccessTables t;
    for (int row : {1, 2, 1500}) {
        // Rows 1 and 2 and the last row, 1500, are filled; A's row 2 and, below, B's row 1 get RW
        // "0", so both codes of each table must come back.
        t.a.SetCell(1, row, row == 2 ? "0" : "1");
        t.a.SetCell(2, row, "0x2" + std::to_string(row));
        t.b.SetCell(1, row, "1");
        t.b.SetCell(8, row, "b" + std::to_string(row));
    }
    t.b.SetCell(1, 1, "0");
    SdoAccessTables back;
    // Set before the import, to show that the import clears the tables first.
    back.a.SetCell(3, 3, "cleared by the import");
    const gw::ImportReport report = gw::ImportRecords(
        gwtest::SheetOfLines(gw::SdoAccessCsvLines(t)), gw::SdoAccessImporter(back));
    EXPECT_FALSE(report.stop);
    EXPECT_EQ(report.titlesSkipped, 1);
    EXPECT_EQ(report.leftOut, 0);
    // The first title line's code "0" reads as an integer, but the line is a title.
    EXPECT_FALSE(report.firstRowCode);
    // Empty rows come back as entries with RW "0"; the filled ones where they were.
    for (int row : {1, 2, 1500}) {
        EXPECT_EQ(back.a.RowCells(row), t.a.RowCells(row)) << row;
        EXPECT_EQ(back.b.RowCells(row), t.b.RowCells(row)) << row;
    }
    EXPECT_EQ(back.a.Cell(3, 3), "");
}

TEST(SdoAccessImport, WorkbookRecordsLandInTheirTablesUntilTheEmptyCode) {
    for (const char* file : {"bridge/sheets.xls", "bridge/sheets.xlsx", "bridge/sheets.ods"}) {
        SdoAccessTables t;
        const gw::ImportReport report =
            gw::ImportSheet(gwtest::DataPath(file), gw::SdoAccessImporter(t));
        using V = std::vector<std::string>;
        // Cell texts are kept as typed in the sheet: "01", "8192" and "0.5" are not normalised.
        EXPECT_EQ(Row(t.a, 1), (V{"1", "0x2000", "1", "5", "0x6000", "2", "4", "speed"})) << file;
        EXPECT_EQ(Row(t.a, 2), (V{"0", "0x2001", "0", "7", "0x6001", "1", "1", ""})) << file;
        EXPECT_EQ(Row(t.b, 1), (V{"1", "0x2100", "01", "6", "0x6100", "0", "2", "torque"})) << file;
        EXPECT_EQ(Row(t.b, 2), (V{"0", "8192", "0.5", "", "0x6200", "3", "4", "ramp"})) << file;
        EXPECT_FALSE(t.a.RowFilled(3)) << file;
        EXPECT_FALSE(t.b.RowFilled(3)) << file;
        ASSERT_TRUE(report.stop) << file;
        // The import stops at sheet row 7, where the code field is empty, after two records went
        // to each table.
        EXPECT_EQ(report.stop->sheetRow, 7) << file;
    }
}

} // namespace
