// Import and Export of the stored PDO, EMCY and EMCY word editors through
// their windows: the same workbook in each format imports alike.
#include "bridge/UInfoPdo.h"
#include "bridge/UWemcy.h"
#include "bridge/Uemcy.h"

#include "app/UBrinvaleFirmWare.h"

#include "../gateway/gateway_window_fixture.h"
#include "bridge_test_support.h"

#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace {

using namespace gw;
using gwtest::ReadFile;
using gwtest::WriteFile;

// The same sheets in the .xls, .xlsx and .ods formats; each import test loops over them and
// streams the workbook name into its failures, so every expectation is checked against all three
// formats.
const char* const kWorkbooks[] = {"bridge/definitions.xls", "bridge/definitions.xlsx",
                                  "bridge/definitions.ods"};

// Fixture for the three definition editors: each test drives FInfopdo, Femcy or FWemcy through its
// Import or Export button and checks the model, the lists and the messages that came up.
class DefinitionSheets : public gwtest::GatewayWindowTest {
protected:
    void SetUp() override {
        GatewayWindowTest::SetUp();
        // Every test starts from the same rpdodef.xml, written from gwtest::kThreePdos into `dir`
        // after the base setup has run.
        WriteFile(dir / "rpdodef.xml", gwtest::kThreePdos);
    }
    // Shows `window`, imports `workbook` through its Import button and
    // returns the messages shown after the open dialog.
    QStringList Import(QDialog* window, QPushButton* import, const char* workbook) {
        window->show();
        // Drops what earlier calls left in `prompts`, so the returned list holds only this
        // import's messages.
        prompts.Clear();
        // Queues the workbook's data path as the answer the open dialog gets when the Import
        // handler asks for a file.
        prompts.AnswerFile(QString::fromStdString(gwtest::DataPath(workbook)));
        QTest::mouseClick(import, Qt::LeftButton);
        window->hide();
        return prompts.Messages();
    }
    // Builds the expected stop text, with the sheet row always record + 1: StopMessage("sdopdo",
    // 5, r) reads "... stopped at record 5 (row 6 of the sheet): r. The records before it were
    // placed."
    static std::string StopMessage(const char* sheet, int record, const char* reason) {
        return std::string("Import of sheet \"") + sheet + "\" stopped at record " +
               std::to_string(record) + " (row " + std::to_string(record + 1) +
               " of the sheet): " + reason + ". The records before it were placed.";
    }
    // Reads the `<sheet>.csv` that an Export wrote into `dir` and splits it at CRLF, so
    // CsvLines("emcydef") gives one string per exported line.
    std::vector<std::string> CsvLines(const char* sheet) const {
        return gwtest::SplitCrLf(ReadFile(dir / (std::string(sheet) + ".csv")));
    }
};

TEST_F(DefinitionSheets, StoredPdoImportAttachesEntriesByNrpdo) {
    for (const char* workbook : kWorkbooks) {
        // Entries stored before are dropped once the sheet is found.
        WriteFile(dir / "sdopdo.xml",
                  "<sdopdo><row index='1' subindex='1' nrpdo='1' poscomp='0'/></sdopdo>");
        // bitbtn4 is each editor's Import button; the import replaces the entry written just above
        // with the sheet's records.
        const QStringList shown = Import(FInfopdo, FInfopdo->bitbtn4, workbook);
        ASSERT_FALSE(shown.isEmpty()) << workbook;
        // The record of a PDO that is not there is told too.
        EXPECT_EQ(shown.back().toStdString(),
                  StopMessage("sdopdo", 5, "'' is not a valid integer value") +
                      "\n1 record of sheet \"sdopdo\" was not placed: side CanA has only 2 PDOs "
                      "(row 5).")
            << workbook;
        const StoredPdos& m = FInfopdo->Model();
        // Cell texts are kept as typed: "0x2000" and "02" are not turned into numbers.
        EXPECT_EQ(m[PdoSide::A].pdos[0].entries, (std::vector<TClSdo>{{"0x2000", "1", "33"}}))
            << workbook;
        EXPECT_EQ(m[PdoSide::A].pdos[1].entries, (std::vector<TClSdo>{{"8192", "02", "0"}}))
            << workbook;
        EXPECT_EQ(m[PdoSide::B].pdos[0].entries, (std::vector<TClSdo>{{"0x3000", "0", "18"}}))
            << workbook;
        EXPECT_EQ(FInfopdo->LBPdoA->count(), 2); // the PDO lists stay
    }
    // A workbook without the sheet leaves the stored entries as they were.
    Import(FInfopdo, FInfopdo->bitbtn4, "bridge/other.xls");
    EXPECT_EQ(FInfopdo->Model()[PdoSide::A].pdos[0].entries.size(), 1u);
}

TEST_F(DefinitionSheets, EmcyImportKeepsEmptyCellsEmpty) {
    for (const char* workbook : kWorkbooks) {
        const QStringList shown = Import(Femcy, Femcy->bitbtn4, workbook);
        ASSERT_FALSE(shown.isEmpty()) << workbook;
        // The emcydef sheet stops at record 3, after one record reached each of the CanA and CanB
        // lists.
        EXPECT_EQ(shown.back().toStdString(),
                  StopMessage("emcydef", 3, "'' is not a valid integer value"))
            << workbook;
        const EmcyLists& lists = Femcy->Lists();
        ASSERT_EQ(lists[EmcyList::CanA].size(), 1u) << workbook;
        EXPECT_EQ(lists[EmcyList::CanA][0].line, "3");
        EXPECT_TRUE(lists[EmcyList::CanA][0].def.enable);
        EXPECT_EQ(lists[EmcyList::CanA][0].def.alias, 2);
        ASSERT_EQ(lists[EmcyList::CanB].size(), 1u) << workbook;
        const TClEmcy& b = lists[EmcyList::CanB][0].def;
        // texts hold the cell texts as read, so the empty cell in texts[1] stays "" rather than
        // becoming a number.
        EXPECT_EQ(b.texts[0], "0x10");
        EXPECT_EQ(b.texts[1], "") << workbook;
        EXPECT_EQ(b.texts[2], "0xFF");
        EXPECT_EQ(b.texts[10], "8");
        EXPECT_EQ(b.alias, 3);
        // Each first line is selected and shown.
        EXPECT_EQ(Femcy->LBCanB->currentRow(), 0);
    }
}

TEST_F(DefinitionSheets, EmcyWordImportReadsTheFlagBeforeTheId) {
    for (const char* workbook : kWorkbooks) {
        const QStringList shown = Import(FWemcy, FWemcy->bitbtn4, workbook);
        ASSERT_FALSE(shown.isEmpty()) << workbook;
        // The record at row 4 is left out for its tab flag, and the import then stops at record 4,
        // which is row 5.
        EXPECT_EQ(shown.back().toStdString(),
                  StopMessage("emcyword", 4, "'' is not a valid integer value") +
                      "\n1 record of sheet \"emcyword\" was not placed: its tab flag (column C) "
                      "is neither 0 (CanA) nor 1 (CanB) (row 4).")
            << workbook;
        const EmcyWords& w = FWemcy->Words();
        ASSERT_EQ(w[WordTab::CanA].size(), 1u) << workbook;
        EXPECT_EQ(w[WordTab::CanA][0].word.devid, "5");
        // A bit's three texts are compared as one ClEbm; its empty middle field stays empty.
        EXPECT_EQ(w[WordTab::CanA][0].word.bits[0], (ClEbm{"0x01", "", "37"})) << workbook;
        ASSERT_EQ(w[WordTab::CanB].size(), 1u) << workbook;
        EXPECT_EQ(w[WordTab::CanB][0].word.index_addrm, "0x1001");
        EXPECT_EQ(w[WordTab::CanB][0].word.subindex, "02");
        // The CanB tree shows its word as "W0", but unlike the EMCY editor's lists it selects
        // nothing after the import.
        EXPECT_EQ(FWemcy->TWCanB->topLevelItem(0)->text(0), "W0");
        EXPECT_EQ(FWemcy->TWCanB->currentItem(), nullptr);
    }
}

TEST_F(DefinitionSheets, ExportsWriteOneLinePerEntry) {
    WriteFile(dir / "sdopdo.xml",
              "<sdopdo><row index='0x2000' subindex='1' nrpdo='2' poscomp='33'/>"
              "<row index='0x2000' subindex='2' nrpdo='2' poscomp='0'/>"
              "<row index='5' subindex='0' nrpdo='129' poscomp='1'/></sdopdo>");
    FInfopdo->show();
    // button1 is the Export button; it writes sdopdo.csv into `dir` from the stored entries
    // written just above.
    QTest::mouseClick(FInfopdo->button1, Qt::LeftButton);
    FInfopdo->hide();
    // One line per stored row in index, subindex, nrpdo, poscomp order, with the texts as stored
    // and a trailing comma.
    EXPECT_EQ(CsvLines("sdopdo"),
              (std::vector<std::string>{"0x2000,1,2,33,", "0x2000,2,2,0,", "5,0,129,1,"}));

    WriteFile(
        dir / "emcydef.xml",
        "<emcydef><row id_dev='3' bypass_set='5'/><row id_dev='4' bypass_set='39'/></emcydef>");
    Femcy->show();
    QTest::mouseClick(Femcy->button1, Qt::LeftButton);
    Femcy->hide();
    // Each emcydef line has twelve fields: id_dev, ten fields the rows do not set, which come out
    // as 0, and bypass_set. So id_dev 3 with bypass_set 5 gives "3,0,0,0,0,0,0,0,0,0,0,5,".
    EXPECT_EQ(CsvLines("emcydef"),
              (std::vector<std::string>{"3,0,0,0,0,0,0,0,0,0,0,5,", "4,0,0,0,0,0,0,0,0,0,0,39,"}));

    WriteFile(dir / "emcyword.xml",
              "<emcyword><row index_addrm='1' subindex='2' extdata='1' devid='3'/></emcyword>");
    FWemcy->show();
    QTest::mouseClick(FWemcy->button1, Qt::LeftButton);
    FWemcy->hide();
    const std::vector<std::string> words = CsvLines("emcyword");
    ASSERT_EQ(words.size(), 1u);
    // Four filled fields (index_addrm 1, subindex 2, devid 3, then the flag from extdata) are
    // followed by 48 empty ones, 52 fields in all.
    EXPECT_EQ(words[0], "1,2,3,1," + std::string(48, ',')); // the CanB flag in the fourth column
}

// The main window's hidden buttons open the three editors modally.
TEST_F(DefinitionSheets, HiddenMainWindowButtonsOpenTheEditors) {
    TFBrinvaleFirmWare* main = FBrinvaleFirmWare;
    // Each hidden button is paired with the object name of the editor it is expected to open.
    const std::pair<QPushButton*, const char*> cases[] = {
        {main->btn_Emcy, "Femcy"}, {main->btn_Emcy_Wd, "FWemcy"}, {main->btn_Info_Pdo, "FInfopdo"}};
    for (const auto& [button, window] : cases) {
        EXPECT_TRUE(button->isHidden()) << window;
        QPushButton* const press = button; // clang 14 cannot capture a structured binding
        // The second callback closes the editor once it is the modal window, so click() returns
        // and the next case can run; InNextModal gives back that window's name.
        const QString opened =
            gwtest::InNextModal([&] { press->click(); }, [](QWidget* w) { w->close(); });
        EXPECT_EQ(opened, window);
    }
}

} // namespace
