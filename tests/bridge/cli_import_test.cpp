// sw40931-cli import over the five tables and the three workbook formats:
// what it leaves as it was, what it tells, and its exit status (see
// tests/data/bridge/make_truth_workbooks.py for the workbooks).
#include "cli/cli_commands.h"
#include "common/file_io.h"

#include "bridge_test_support.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using gwtest::Cli;
using gwtest::CliOutcome;
using gwtest::ReadFile;
using gwtest::WriteFile;

struct Table {
    const char* name;
    const char* sheet;
    const char* document;
};
const Table kTables[] = {{"sdoaccess", "sdo", "sdoaccess.xml"},
                         {"pdo", "rpdodef", "rpdodef.xml"},
                         {"infopdo", "sdopdo", "sdopdo.xml"},
                         {"emcy", "emcydef", "emcydef.xml"},
                         {"emcyword", "emcyword", "emcyword.xml"}};

const Table& TableNamed(const std::string& name) {
    for (const Table& t : kTables)
        if (name == t.name)
            return t;
    throw std::invalid_argument(name);
}

std::string TitleRowFile(const std::string& name) {
    return gwtest::DataPath("bridge/title-row/" + name);
}

class EachFormat : public testing::TestWithParam<const char*> {
protected:
    // A project whose five documents hold what the editors saved.
    void SetUp() override {
        saved["sdoaccess.xml"] = "<sdo><row conf=\"16\" IndexA=\"0x2000\" SubindexA=\"1\" "
                                 "devIDB=\"5\" IndexB=\"0x6000\" SubindexB=\"2\" nbyteB=\"4\" "
                                 "mnemonico=\"speed\"/></sdo>";
        saved["rpdodef.xml"] = gwtest::kThreePdos;
        for (const char* name : {"sdopdo.xml", "emcydef.xml", "emcyword.xml"})
            saved[name] = ReadFile(TitleRowFile(name));
        for (const auto& [name, text] : saved)
            WriteFile(dir / name, text);
    }
    std::string Book(const char* family) const {
        return gwtest::DataPath(std::string("bridge/truth-") + family + "." + GetParam());
    }
    void ExpectDocumentsAsSaved() const {
        for (const auto& [name, text] : saved)
            EXPECT_EQ(ReadFile(dir / name), text) << name;
    }
    gwtest::TempDir dir;
    std::map<std::string, std::string> saved;
};

INSTANTIATE_TEST_SUITE_P(Formats, EachFormat, testing::Values("xls", "xlsx", "ods"));

// There is no Cancel after an import on the command line: one that finds no
// sheet, or no record to place, replaces nothing.
TEST_P(EachFormat, NoSheetOrNoRecordLeavesEveryDocumentAsItWas) {
    for (const Table& t : kTables) {
        const std::string nothing = " Nothing was written to " + (dir / t.document) + ".\n";
        const std::string wrong = Book("wrong");
        CliOutcome o = Cli({"import", dir.Path(), t.name, wrong});
        EXPECT_EQ(o.status, gw::cli::kExitInvalid) << t.name;
        EXPECT_EQ(o.err, "'" + wrong + "' has no sheet \"" + t.sheet +
                             "\"; its sheets: \"Notes\", \"Foglio2\"." + nothing);
        EXPECT_EQ(o.out, "");

        const std::string titles = Book("titles");
        o = Cli({"import", dir.Path(), t.name, titles});
        EXPECT_EQ(o.status, gw::cli::kExitInvalid) << t.name;
        EXPECT_EQ(o.err, std::string("Sheet \"") + t.sheet + "\" of '" + titles +
                             "' gave no record to place; the workbook's sheets: \"sdo\", "
                             "\"rpdodef\", \"sdopdo\", \"emcydef\", \"emcyword\"." +
                             nothing);
    }
    ExpectDocumentsAsSaved();

    // Stored PDO entries imported before the PDO table exists: none is placed.
    std::remove((dir / "rpdodef.xml").c_str());
    saved.erase("rpdodef.xml");
    const std::string book = Book("roundtrip");
    const CliOutcome o = Cli({"import", dir.Path(), "infopdo", book});
    EXPECT_EQ(o.status, gw::cli::kExitInvalid);
    EXPECT_EQ(o.err, "3 records of sheet \"sdopdo\" were not placed: 2 because side CanA has no "
                     "PDOs (rows 2, 3); 1 because side CanB has no PDOs (row 4).\n"
                     "Sheet \"sdopdo\" of '" +
                         book +
                         "' gave no record to place; the workbook's sheets: \"sdopdo\", "
                         "\"emcydef\", \"emcyword\". Nothing was written to " +
                         (dir / "sdopdo.xml") + ".\n");
    ExpectDocumentsAsSaved();
}

// Row 1 is the column names, whatever it holds; when its code field reads as
// an integer the import says so, and imports the rest.
TEST_P(EachFormat, ASheetWithoutTitleRowIsWarnedAbout) {
    const std::pair<const char*, const char*> cases[] = {
        {"sdoaccess", "16"}, {"pdo", "01"}, {"infopdo", "1"}, {"emcy", "5"}, {"emcyword", "0"}};
    const int placed[] = {2, 2, 4, 3, 2}; // one record less than each sheet holds
    int i = 0;
    for (const auto& [name, code] : cases) {
        const Table& t = TableNamed(name);
        gwtest::TempDir project;
        WriteFile(project / "rpdodef.xml", gwtest::kThreePdos);
        const CliOutcome o = Cli({"import", project.Path(), name, Book("untitled")});
        EXPECT_EQ(o.status, gw::cli::kExitOk) << name << ": " << o.err;
        EXPECT_EQ(o.err, std::string("row 1 of sheet \"") + t.sheet +
                             "\" was taken as the column names, but it looks like a record (" +
                             code + " in its code field); add a title row.\n");
        EXPECT_EQ(o.out, "Imported " + std::to_string(placed[i++]) + " records into " +
                             (project / t.document) + "\n");
    }
}

// A sheet made from `export --title-row` imports back into the documents it
// was exported from, byte for byte.
TEST_P(EachFormat, AnExportWithItsTitleRowImportsBackWhole) {
    gwtest::TempDir project;
    WriteFile(project / "rpdodef.xml", gwtest::kThreePdos);
    for (const char* name : {"infopdo", "emcy", "emcyword"}) {
        const Table& t = TableNamed(name);
        const CliOutcome o = Cli({"import", project.Path(), name, Book("roundtrip")});
        EXPECT_EQ(o.status, gw::cli::kExitOk) << name;
        EXPECT_EQ(o.err, "") << name;
        EXPECT_EQ(ReadFile(project / t.document), saved[t.document]) << name;
    }
}

TEST_P(EachFormat, RecordsLeftOutAreCountedWithTheirRowsAndExitWith3) {
    struct Case {
        const char* table;
        const char* told;
        const char* imported;
    };
    const Case cases[] = {
        {"sdoaccess",
         "1 record of sheet \"sdo\" was not placed: table A holds only 1500 entries (row 1502).",
         "Imported 1501 records into %; 1 record was left out"},
        {"pdo",
         "2 records of sheet \"rpdodef\" were not placed: table A holds only 10 entries (rows "
         "12, 13).",
         "Imported 11 records into %; 2 records were left out"},
        {"infopdo",
         "2 records of sheet \"sdopdo\" were not placed: 1 because side CanA has only 2 PDOs "
         "(row 3); 1 because side CanB has only 1 PDO (row 4).",
         "Imported 2 records into %; 2 records were left out"},
        {"emcyword",
         "1 record of sheet \"emcyword\" was not placed: its tab flag (column C) is neither 0 "
         "(CanA) nor 1 (CanB) (row 3).",
         "Imported 2 records into %; 1 record was left out"},
    };
    for (const Case& c : cases) {
        gwtest::TempDir project;
        WriteFile(project / "rpdodef.xml", gwtest::kThreePdos);
        const std::string document = project / TableNamed(c.table).document;
        const CliOutcome o = Cli({"import", project.Path(), c.table, Book("leftout")});
        EXPECT_EQ(o.status, gw::cli::kExitLeftOut) << c.table;
        EXPECT_EQ(o.err, std::string(c.told) + "\n");
        std::string imported = c.imported;
        imported.replace(imported.find('%'), 1, document);
        EXPECT_EQ(o.out, imported + "\n");
        EXPECT_TRUE(gw::FileExists(document)) << c.table;
    }
}

// Text that no XML document can hold (what the editors' OK refuses) ends the
// import at its record, naming its row, column and character; nothing is
// written. An .xls holds Unicode text only; the .ods reader refuses a control
// character in its XML itself, so there the cells hold raw bytes instead.
TEST_P(EachFormat, TextNoDocumentCanHoldIsRefusedWithItsRowAndColumn) {
    const std::string format = GetParam();
    const auto u0001 = [&](const char* position) {
        return std::string("character ") + position +
               (format == "ods" ? " (byte 0xFF, not UTF-8)" : " (U+0001)");
    };
    const auto raw = [&](const char* position, const char* byte) {
        return std::string("character ") + position +
               (format == "xls" ? std::string(" (U+0001)")
                                : std::string(" (byte ") + byte + ", not UTF-8)");
    };
    const std::pair<const char*, std::string> cases[] = {
        {"sdoaccess", "column H: " + u0001("2")},     {"pdo", "column B: " + raw("4", "0xFF")},
        {"infopdo", "column D: " + raw("1", "0xED")}, // an unpaired surrogate in UTF-8 form
        {"emcy", "column B: " + u0001("1")},          {"emcyword", "column E: " + raw("2", "0xED")},
    };
    for (const auto& [name, what] : cases) {
        const Table& t = TableNamed(name);
        const CliOutcome o = Cli({"import", dir.Path(), name, Book("unfit")});
        EXPECT_EQ(o.status, gw::cli::kExitInvalid) << name;
        EXPECT_EQ(o.err, std::string("Import of sheet \"") + t.sheet +
                             "\" stopped at record 2 (row 3 of the sheet): " + what +
                             " cannot be stored in an XML document. Nothing was written to " +
                             (dir / t.document) + ".\n");
    }
    ExpectDocumentsAsSaved();
}

// Stored PDO entries name their PDO by its position on its side: a PDO
// sorted before the others moves them, and the import names them.
TEST_P(EachFormat, StoredEntriesThatAPdoImportMovesAreNamed) {
    CliOutcome o = Cli({"import", dir.Path(), "pdo", Book("newpdo")});
    EXPECT_EQ(o.status, gw::cli::kExitOk);
    // Side B's 0x201 comes back as 513: the same PDO.
    EXPECT_EQ(o.err, "A stored PDO entry names its PDO by its position on its side: with the "
                     "imported PDOs, 2 entries of sdopdo.xml belong to another PDO: row 1 "
                     "(index 0x2000, subindex 1, CanA PDO 1) from 0x181 to 0x180; row 2 (index "
                     "8192, subindex 2, CanA PDO 2) from 0x182 to 0x181.\n");
    // The same PDOs again: nothing moves.
    o = Cli({"import", dir.Path(), "pdo", Book("newpdo")});
    EXPECT_EQ(o.err, "");
    // Fewer PDOs: an entry whose position is gone is dropped by the editor.
    o = Cli({"import", dir.Path(), "pdo", Book("untitled")});
    EXPECT_EQ(o.status, gw::cli::kExitOk);
    EXPECT_NE(o.err.find(" 3 entries of sdopdo.xml belong to another PDO: row 1 (index 0x2000, "
                         "subindex 1, CanA PDO 1) from 0x180 to 0x201; row 2 (index 8192, "
                         "subindex 2, CanA PDO 2) from 0x181 to no PDO, so it is dropped; row 3 "
                         "(index 0x3000, subindex 0, CanB PDO 1) from 513 to 0x182.\n"),
              std::string::npos)
        << o.err;
    EXPECT_EQ(ReadFile(dir / "sdopdo.xml"), saved["sdopdo.xml"]); // told, not changed
}

// Without the option the exports stay as they were; with it, the three that
// have no title line begin with the column names (the EMCY word lines in the
// import's order), as the workbooks of the test above were made from.
TEST(CliExport, TheTitleRowOptionWritesWhatImportsBackWhole) {
    gwtest::TempDir dir;
    WriteFile(dir / "rpdodef.xml", gwtest::kThreePdos);
    for (const char* name : {"sdopdo.xml", "emcydef.xml", "emcyword.xml"})
        WriteFile(dir / name, ReadFile(TitleRowFile(name)));
    for (const char* name : {"infopdo", "emcy", "emcyword"}) {
        const std::string csv = std::string(TableNamed(name).sheet) + ".csv";
        const std::string withTitles = ReadFile(TitleRowFile(csv));
        EXPECT_EQ(Cli({"export", dir.Path(), name, "--title-row", "-o", dir / "t.csv"}).status,
                  gw::cli::kExitOk);
        EXPECT_EQ(ReadFile(dir / "t.csv"), withTitles) << name;
        EXPECT_EQ(Cli({"export", dir.Path(), name}).status, gw::cli::kExitOk);
        const std::vector<std::string> plain = gwtest::SplitCrLf(ReadFile(dir / csv));
        const std::vector<std::string> titled = gwtest::SplitCrLf(withTitles);
        ASSERT_EQ(plain.size() + 1, titled.size()) << name;
        if (std::string(name) != "emcyword") {
            EXPECT_EQ(plain, std::vector<std::string>(titled.begin() + 1, titled.end())) << name;
        }
    }
    EXPECT_EQ(gwtest::SplitCrLf(ReadFile(dir / "emcyword.csv"))[1].substr(0, 14),
              "4096,1,5,0,0x0"); // the ID before the flag, as the editor exports

    // The grid tables' exports have their title lines already.
    EXPECT_EQ(Cli({"export", dir.Path(), "sdoaccess", "--title-row"}).status, gw::cli::kExitOk);
    EXPECT_EQ(gwtest::SplitCrLf(ReadFile(dir / "sdo.csv")).size(), 3002u);
    EXPECT_EQ(Cli({"bank", dir.Path(), "--title-row"}).status, gw::cli::kExitUsage);

    const CliOutcome help = Cli({"export", "--help"});
    EXPECT_NE(help.out.find("--title-row: a sheet made from the file imports back whole."),
              std::string::npos)
        << help.out;
    const CliOutcome importHelp = Cli({"import", "--help"});
    EXPECT_NE(importHelp.out.find("Exit status: 0 every record was placed; 3 imported with "
                                  "records left out;\n1 nothing was written; 2 usage error."),
              std::string::npos)
        << importHelp.out;
}

// check reads every text of every document as the editors' OK would save it.
TEST(CliCheck, FindsTextNoXmlDocumentCanHoldInEveryDocument) {
    gwtest::TempDir dir;
    const auto frame = [](const char* mnemonic) {
        return std::string("<row Cob_Id=\"0x181\" Dimension=\"8\" Swap=\"0x00\" Delete=\"N\" "
                           "Mnemonic=\"") +
               mnemonic + "\"/>";
    };
    // As a character reference and raw.
    WriteFile(dir / "sdo.xml", "<Profibus_to_Receive_CAN><Receive_Frames>" + frame("a&#01;b") +
                                   frame("ok") + frame("c\x01") +
                                   "</Receive_Frames></Profibus_to_Receive_CAN>");
    WriteFile(dir / "pargen.xml", "<Par_Gen><Can_Baud>\x02</Can_Baud></Par_Gen>");
    WriteFile(dir / "emcydef.xml", "<emcydef><row id_dev=\"1\" bypass_set=\"0\"/><row id_dev=\"2\" "
                                   "mask_eq_ec=\"\xFF\" bypass_set=\"0\"/></emcydef>");
    WriteFile(dir / "sdopdo.xml", "<sdopdo><row index=\"1\" subindex=\"1\" nrpdo=\"1\" "
                                  "poscomp=\"&#x1F;\"/></sdopdo>");
    WriteFile(dir / "rpdodef.xml", gwtest::kThreePdos);
    const CliOutcome o = Cli({"check", dir.Path()});
    EXPECT_EQ(o.status, gw::cli::kExitInvalid);
    for (const char* line : {
             "sdo.xml:1: Error row 1!! Mnemonic: character 2 (U+0001) cannot be stored in an XML "
             "document. \n",
             "sdo.xml:3: Error row 3!! Mnemonic: character 2 (U+0001) cannot be stored in an XML "
             "document. \n",
             "pargen.xml: Can_Baud: character 1 (U+0002) cannot be stored in an XML document.\n",
             "emcydef.xml:2: entry 2: the attribute 'mask_eq_ec' holds character 1 (byte 0xFF, not "
             "UTF-8), which an XML document cannot hold\n",
             "sdopdo.xml:1: entry 1: the attribute 'poscomp' holds character 1 (U+001F), which "
             "an XML document cannot hold\n",
         })
        EXPECT_NE(o.err.find(line), std::string::npos) << line << o.err;
    // Each once: what OK refuses of it is the same finding.
    EXPECT_EQ(o.err.find("OK would refuse"), std::string::npos) << o.err;
}

} // namespace
