/*
 * Checks the two bridge editor windows, the SDO access editor and the PDO translation editor, by
 * driving their grids, buttons and keys as a user would. The checks cover what each window shows,
 * what OK writes to its XML document, what export writes to CSV and what a workbook import places.
 * The fixture supplies the project folder `dir` and `prompts`, which records every dialog and
 * message the code raises and answers file and question dialogs from scripted replies queued
 * before the click. Each test shows a window, acts, then compares cells, prompts and file bytes.
 * TearDown hides both windows so the next test's show starts fresh.
 */
#include "bridge/USdo.h"
#include "bridge/Updo.h"

#include "../gateway/gateway_window_fixture.h"
#include "app/UBrinvaleFirmWare.h"
#include "bridge_test_support.h"
#include "ui/guard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <cmath>

namespace {

using gw::Fpdo;
using gw::Fsdo;
using gwtest::ReadFile;
using gwtest::WriteFile;

// Rows are 1-based, as in the editors' N column plus one, and columns are 0-based. For example,
// Cell(grid, 0, 1500) reads item(1499, 0). A cell that never got an item reads as an empty string,
// so untouched rows compare equal to "".
QString Cell(const QTableWidget* grid, int column, int row) {
    const QTableWidgetItem* item = grid->item(row - 1, column);
    return item ? item->text() : QString();
}

// Writes the text straight into the item, creating one where the cell has none, so no editor, key
// handling or undo step is involved. Use TypeInto where the editor path matters.
void SetCell(QTableWidget* grid, int column, int row, const QString& text) {
    if (QTableWidgetItem* item = grid->item(row - 1, column))
        item->setText(text);
    else
        grid->setItem(row - 1, column, new QTableWidgetItem(text));
}

// Relies on every column having a header item and returns the titles in column order, so one
// QStringList comparison checks names and order together.
QStringList Titles(const QTableWidget* grid) {
    QStringList titles;
    for (int c = 0; c < grid->columnCount(); ++c)
        titles << grid->horizontalHeaderItem(c)->text();
    return titles;
}

// Types into a cell as a user does: select it, type, Enter.
void TypeInto(QTableWidget* grid, int column, int row, const QString& text) {
    // Key events reach only the focused widget of the active window, so the window must be active
    // before any keystroke is sent.
    grid->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(grid->window()));
    grid->setFocus();
    grid->setCurrentCell(row - 1, column);
    // Sends only the first character to the viewport and relies on it opening the cell's editor
    // with that character. The editor then holds focus and takes the rest, and Return commits the
    // edit.
    QTest::keyClicks(grid->viewport(), text.left(1));
    QWidget* editor = QApplication::focusWidget();
    QTest::keyClicks(editor, text.mid(1));
    QTest::keyClick(editor, Qt::Key_Return);
}

// The same sheets saved in the three workbook formats, so an import loop expects identical cells
// from each.
const char* const kWorkbooks[] = {"bridge/sheets.xls", "bridge/sheets.xlsx", "bridge/sheets.ods"};

class BridgeEditors : public gwtest::GatewayWindowTest {
protected:
    // The windows are shared across tests, so their dialog result is reset here. Without that, a
    // result() check could see Accepted left over from an earlier test's OK.
    void SetUp() override {
        GatewayWindowTest::SetUp();
        Fsdo->setResult(0);
        Fpdo->setResult(0);
    }
    void TearDown() override {
        Fsdo->hide();
        Fpdo->hide();
    }
    template <class W> void Run(W* window, void (W::*handler)()) {
        gw::Guarded(window, [&] { (window->*handler)(); });
    }
    // Documents the editors load on show and write on OK, inside the fixture's project folder.
    std::string sdoAccess = dir / "sdoaccess.xml";
    std::string rpdodef = dir / "rpdodef.xml";
};

TEST_F(BridgeEditors, SdoEditorShowsTwoTablesOf1500EntriesUnderTheirHeaders) {
    Fsdo->show();
    EXPECT_EQ(Fsdo->windowTitle(), "Set SDO Access");
    EXPECT_EQ(Fsdo->PageControl1->tabText(0), "SDO from CAN A request to CAN B");
    EXPECT_EQ(Fsdo->PageControl1->tabText(1), "SDO from CAN B request to CAN A");
    EXPECT_EQ(Fsdo->Label1->text(), "Define virtual index SDO in CAN A");
    EXPECT_EQ(Fsdo->Label2->text(), "Input index address SDO in CAN B");
    EXPECT_EQ(Fsdo->Label3->text(), "Define virtual index SDO in CAN B");
    EXPECT_EQ(Fsdo->Label4->text(), "Input index address SDO in CAN A");
    const QStringList titles{"N",     "RW",       "Index", "Subindex", "devID",
                             "Index", "Subindex", "nbyte", "mnemonico"};
    for (QTableWidget* grid : {Fsdo->sga, Fsdo->sgb}) {
        EXPECT_EQ(Titles(grid), titles);
        EXPECT_EQ(grid->rowCount(), 1500);
        // Column 0 numbers the entries from 0, so the 1500th row shows 1499, and that column is
        // read-only.
        EXPECT_EQ(Cell(grid, 0, 1), "0");
        EXPECT_EQ(Cell(grid, 0, 1500), "1499");
        EXPECT_FALSE(grid->item(0, 0)->flags() & Qt::ItemIsEditable);
    }
    // With no sdoaccess.xml present the SDO editor shows nothing. The PDO editor, by contrast,
    // reports the missing file.
    EXPECT_TRUE(prompts.All().empty());
    // Every column a tenth of the grid; the left label over the first four.
    Fsdo->resize(900, 600);
    // Lets the resize reach the layout code before widths are read. For example, with a grid 880
    // wide each of the nine columns is 88, and one tenth stays unused.
    QApplication::processEvents();
    const int w = Fsdo->sga->width() / 10;
    for (int c = 0; c < 9; ++c)
        EXPECT_EQ(Fsdo->sga->columnWidth(c), w) << c;
    EXPECT_EQ(Fsdo->Label1->width(), 4 * w);
    // The right label starts one pixel past the four columns under the left label and takes the
    // rest of the grid's width.
    EXPECT_EQ(Fsdo->Label2->x(), 4 * w + 1);
    EXPECT_EQ(Fsdo->Label2->width(), Fsdo->sga->width() - 4 * w);
}

TEST_F(BridgeEditors, SdoDocumentRoundTripsThroughOkAndShowIntoTheRightTables) {
    WriteFile(sdoAccess, "<sdo>"
                         "<row conf=\"16\" IndexA=\"0x2000\" SubindexA=\"1\" devIDB=\"5\" "
                         "IndexB=\"0x6000\" SubindexB=\"2\" nbyteB=\"4\" mnemonico=\"speed\"/>"
                         "<row conf=\"17\" IndexA=\"0x2100\" SubindexA=\"0\" devIDB=\"6\" "
                         "IndexB=\"0x6100\" SubindexB=\"0\" nbyteB=\"2\"/>"
                         "<row conf=\"0\" IndexA=\"0x2001\" SubindexA=\"0\" devIDB=\"7\" "
                         "IndexB=\"0x6001\" SubindexB=\"1\" nbyteB=\"1\" mnemonico=\"\"/>"
                         "</sdo>");
    Fsdo->show();
    // conf selects both table and RW. The low bit picks the table (16 and 0 go to A, 17 to B), and
    // 16 sets RW to 1. A row without mnemonico shows an empty cell.
    EXPECT_EQ(Cell(Fsdo->sga, 1, 1), "1");
    EXPECT_EQ(Cell(Fsdo->sga, 8, 1), "speed");
    EXPECT_EQ(Cell(Fsdo->sga, 1, 2), "0");
    EXPECT_EQ(Cell(Fsdo->sga, 2, 2), "0x2001");
    EXPECT_EQ(Cell(Fsdo->sgb, 1, 1), "1");
    EXPECT_EQ(Cell(Fsdo->sgb, 2, 1), "0x2100");
    EXPECT_EQ(Cell(Fsdo->sgb, 8, 1), "");

    TypeInto(Fsdo->sgb, 2, 2, "0x2200");
    EXPECT_EQ(Cell(Fsdo->sgb, 2, 2), "0x2200");
    // OK writes table A's rows before table B's, each with all attributes, and missing ones as "".
    // The typed row in B with blank RW becomes conf 0+1 = 1, while A's first row gives 16+0 = 16.
    // Blank rows are not written.
    QTest::mouseClick(Fsdo->bitbtn1, Qt::LeftButton);
    EXPECT_EQ(Fsdo->result(), QDialog::Accepted);
    EXPECT_TRUE(prompts.All().empty());
    const std::string after = ReadFile(sdoAccess);
    EXPECT_EQ(after, "<sdo>"
                     "<row conf=\"16\" IndexA=\"0x2000\" SubindexA=\"1\" devIDB=\"5\" "
                     "IndexB=\"0x6000\" SubindexB=\"2\" nbyteB=\"4\" mnemonico=\"speed\"/>"
                     "<row conf=\"0\" IndexA=\"0x2001\" SubindexA=\"0\" devIDB=\"7\" "
                     "IndexB=\"0x6001\" SubindexB=\"1\" nbyteB=\"1\" mnemonico=\"\"/>"
                     "<row conf=\"17\" IndexA=\"0x2100\" SubindexA=\"0\" devIDB=\"6\" "
                     "IndexB=\"0x6100\" SubindexB=\"0\" nbyteB=\"2\" mnemonico=\"\"/>"
                     "<row conf=\"1\" IndexA=\"0x2200\" SubindexA=\"\" devIDB=\"\" IndexB=\"\" "
                     "SubindexB=\"\" nbyteB=\"\" mnemonico=\"\"/>"
                     "</sdo>");

    Fsdo->hide();
    SetCell(Fsdo->sga, 8, 1, "typed and cancelled");
    // Nothing typed since the last OK survives a show, and showing never writes the document.
    Fsdo->show(); // every show rebuilds the tables from the document
    EXPECT_EQ(Cell(Fsdo->sga, 8, 1), "speed");
    EXPECT_EQ(Cell(Fsdo->sgb, 2, 2), "0x2200");
    EXPECT_EQ(ReadFile(sdoAccess), after);
}

TEST_F(BridgeEditors, SdoExportRightAfterOpeningWrites3002LinesAndReplacesTheFile) {
    Fsdo->show();
    // Export must replace the file rather than append or merge with it, so it is filled with junk
    // first.
    WriteFile(dir / "sdo.csv", std::string(100000, 'x'));
    QTest::mouseClick(Fsdo->button1, Qt::LeftButton);
    std::vector<std::string> lines = gwtest::SplitCrLf(ReadFile(dir / "sdo.csv"));
    // Each table is written as a title line plus 1500 rows, so 2 × 1501 = 3002 lines. Each line
    // starts with the conf code, 0 for A and 1 for B on title lines.
    ASSERT_EQ(lines.size(), 3002u);
    EXPECT_EQ(lines[0], "0,Index,Subindex,devID,Index,Subindex,nbyte,mnemonico,");
    EXPECT_EQ(lines[1], "0,,,,,,,,");
    EXPECT_EQ(lines[1501], "1,Index,Subindex,devID,Index,Subindex,nbyte,mnemonico,");
    // Export reads the grids as they stand, without OK. RW 1 in table A turns the first field into
    // 16.
    SetCell(Fsdo->sga, 1, 1, "1");
    SetCell(Fsdo->sga, 2, 1, "0x2000");
    QTest::mouseClick(Fsdo->button1, Qt::LeftButton);
    lines = gwtest::SplitCrLf(ReadFile(dir / "sdo.csv"));
    ASSERT_EQ(lines.size(), 3002u);
    EXPECT_EQ(lines[1], "16,0x2000,,,,,,,");
    EXPECT_TRUE(prompts.All().empty());
}

// The open dialog is the main window's: the .xls filter first, the project folder.
TEST_F(BridgeEditors, SdoImportFillsBothTablesAndSaysWhereItStopped) {
    for (const char* workbook : kWorkbooks) {
        Fsdo->show();
        // Import clears both tables before placing records, so this cell must come back empty.
        SetCell(Fsdo->sga, 3, 7, "cleared by the import");
        prompts.Clear();
        prompts.AnswerFile(QString::fromStdString(gwtest::DataPath(workbook)));
        QTest::mouseClick(Fsdo->bitbtn4, Qt::LeftButton);
        // One entry is the open-file dialog and one the message about where the import stopped.
        ASSERT_EQ(prompts.All().size(), 2u) << workbook;
        const gwtest::Shown& dialog = prompts.All()[0];
        EXPECT_EQ(dialog.kind, gwtest::Shown::OpenFile);
        EXPECT_EQ(dialog.folder.toStdString(), dir.Path());
        EXPECT_EQ(dialog.filter, "File EXCEL (*.xls)|*.xls|Spreadsheets (*.xls *.xlsx *.ods)|"
                                 "*.xls;*.xlsx;*.ods");
        // A record with an empty integer field ends the import. The five records before it stay
        // placed and later ones are not read.
        EXPECT_EQ(prompts.Messages(),
                  QStringList{"Import of sheet \"sdo\" stopped at record 6 (row 7 of the sheet): "
                              "'' is not a valid integer value. The records before it were "
                              "placed."});
        EXPECT_EQ(Cell(Fsdo->sga, 1, 1), "1") << workbook;
        EXPECT_EQ(Cell(Fsdo->sga, 2, 1), "0x2000") << workbook;
        EXPECT_EQ(Cell(Fsdo->sga, 8, 2), "") << workbook; // empty, not "0"
        // Text such as "01" and "0.5" is kept as the sheet shows it, not normalised to a number.
        EXPECT_EQ(Cell(Fsdo->sgb, 3, 1), "01") << workbook;
        EXPECT_EQ(Cell(Fsdo->sgb, 3, 2), "0.5") << workbook;
        EXPECT_EQ(Cell(Fsdo->sga, 2, 3), "") << workbook;
        EXPECT_EQ(Cell(Fsdo->sga, 3, 7), "") << workbook;
        Fsdo->hide();
    }
}

TEST_F(BridgeEditors, ImportOfAWorkbookWithoutTheSheetLeavesClearedTablesAndOfAnOtherFileNothing) {
    Fsdo->show();
    SetCell(Fsdo->sga, 2, 1, "kept");
    WriteFile(dir / "notes.xls", "not a workbook");
    prompts.AnswerFile(QString::fromStdString(dir / "notes.xls"));
    // A file that is not a workbook is refused before any clearing, so the typed cell survives. A
    // cancelled open dialog likewise changes nothing.
    QTest::mouseClick(Fsdo->bitbtn4, Qt::LeftButton);
    EXPECT_EQ(prompts.Errors(),
              QStringList{QString::fromStdString("'" + (dir / "notes.xls") +
                                                 "' is not a workbook (.xls, .xlsx or .ods)")});
    EXPECT_EQ(Cell(Fsdo->sga, 2, 1), "kept");

    prompts.Clear();
    prompts.CancelFile();
    QTest::mouseClick(Fsdo->bitbtn4, Qt::LeftButton);
    EXPECT_EQ(Cell(Fsdo->sga, 2, 1), "kept");

    // A workbook without the sheet: what the clearing step left, without a word.
    prompts.Clear();
    prompts.AnswerFile(QString::fromStdString(gwtest::DataPath("bridge/other.xls")));
    // A real workbook without the "sdo" sheet still clears the tables. Only the open dialog is
    // recorded, with no message.
    QTest::mouseClick(Fsdo->bitbtn4, Qt::LeftButton);
    EXPECT_EQ(Cell(Fsdo->sga, 2, 1), "");
    EXPECT_EQ(prompts.All().size(), 1u);
}

TEST_F(BridgeEditors, PdoEditorWithoutDocumentSaysSoAndExports22Lines) {
    Fpdo->show();
    // The missing rpdodef.xml is reported on show.
    EXPECT_EQ(prompts.Messages(), QStringList{"File XML not found"});
    EXPECT_EQ(Fpdo->windowTitle(), "Define Traslate PDO");
    EXPECT_EQ(Fpdo->PageControl1->tabText(0), "PDO From CanA to CanB");
    EXPECT_EQ(Fpdo->PageControl1->tabText(1), "PDO From CanB to CanA");
    const QStringList titles{"N", "cobid", "id_dev_orig", "en_bypass", "posind", "n_tpdo"};
    for (QTableWidget* grid : {Fpdo->sga, Fpdo->sgb}) {
        EXPECT_EQ(Titles(grid), titles);
        EXPECT_EQ(grid->rowCount(), 10);
        EXPECT_EQ(Cell(grid, 0, 10), "9");
        // Each column is a sixth of the grid, rounded, less 5. For example, a 600-wide grid gives
        // 100 − 5 = 95.
        const int w = static_cast<int>(std::nearbyint(grid->width() / 6.0)) - 5;
        EXPECT_EQ(grid->columnWidth(0), w);
        EXPECT_EQ(grid->columnWidth(5), w);
    }
    QTest::mouseClick(Fpdo->button1, Qt::LeftButton);
    const std::vector<std::string> lines = gwtest::SplitCrLf(ReadFile(dir / "rpdodef.csv"));
    ASSERT_EQ(lines.size(), 22u);
    // Two blocks of title plus 10 rows give 22 lines. The third field is the side and flag code,
    // "00" for table A and "10" for B, in place of en_bypass.
    EXPECT_EQ(lines[0], "cobid,id_dev_orig,00,posind,n_tpdo,");
    EXPECT_EQ(lines[1], ",,00,,,");
    EXPECT_EQ(lines[11], "cobid,id_dev_orig,10,posind,n_tpdo,");
    EXPECT_EQ(lines[21], ",,10,,,");

    // Both tables empty: only the root.
    QTest::mouseClick(Fpdo->bitbtn1, Qt::LeftButton);
    // With no cobid in either table OK still writes the document, as an empty root element.
    EXPECT_EQ(ReadFile(rpdodef), "<rpdodef/>");
}

TEST_F(BridgeEditors, PdoOkOrdersByCobidKeepsTextAsTypedAndFlagsComeBackInTheirTables) {
    Fpdo->show();
    TypeInto(Fpdo->sga, 1, 1, "0x200");
    TypeInto(Fpdo->sga, 3, 1, "1");
    TypeInto(Fpdo->sga, 1, 2, "0x180");
    TypeInto(Fpdo->sga, 2, 2, "second");
    TypeInto(Fpdo->sga, 1, 3, "0x180");
    TypeInto(Fpdo->sga, 2, 3, "third");
    // Rows after the first empty cobid are not written, so 0x300 never reaches the document and is
    // empty after reload.
    TypeInto(Fpdo->sga, 1, 5, "0x300"); // after the empty cobid of row 4
    SetCell(Fpdo->sgb, 1, 1, "0x181");
    SetCell(Fpdo->sgb, 3, 1, "0");
    // Table A is written sorted by cobid, then table B. The two 0x180 rows come out as third,
    // second, so equal cobids do not keep their table order. en_bypass is 2 plus the flag for
    // table A and 0 plus the flag for B: flag 1 in A gives 3, a blank flag in A gives 2, and flag
    // 0 in B gives 0.
    QTest::mouseClick(Fpdo->bitbtn1, Qt::LeftButton);
    EXPECT_EQ(Fpdo->result(), QDialog::Accepted);
    EXPECT_EQ(
        ReadFile(rpdodef),
        "<rpdodef>"
        "<row cobid=\"0x180\" id_dev_orig=\"third\" en_bypass=\"2\" posind=\"\" n_tpdo=\"\"/>"
        "<row cobid=\"0x180\" id_dev_orig=\"second\" en_bypass=\"2\" posind=\"\" n_tpdo=\"\"/>"
        "<row cobid=\"0x200\" id_dev_orig=\"\" en_bypass=\"3\" posind=\"\" n_tpdo=\"\"/>"
        "<row cobid=\"0x181\" id_dev_orig=\"\" en_bypass=\"0\" posind=\"\" n_tpdo=\"\"/>"
        "</rpdodef>");
    Fpdo->hide();
    prompts.Clear();
    // Reloading puts each row back by its en_bypass code, in the sorted order, and reports nothing
    // now that the file exists.
    Fpdo->show();
    EXPECT_TRUE(prompts.All().empty());
    EXPECT_EQ(Cell(Fpdo->sga, 2, 1), "third");
    EXPECT_EQ(Cell(Fpdo->sga, 1, 3), "0x200");
    EXPECT_EQ(Cell(Fpdo->sga, 3, 3), "1");
    EXPECT_EQ(Cell(Fpdo->sga, 1, 5), "");
    EXPECT_EQ(Cell(Fpdo->sgb, 1, 1), "0x181");
    EXPECT_EQ(Cell(Fpdo->sgb, 3, 1), "0");
}

TEST_F(BridgeEditors, PdoOkWithANonIntegerCobidWritesNothingAndStaysOpen) {
    WriteFile(rpdodef, "<rpdodef/>");
    Fpdo->show();
    SetCell(Fpdo->sga, 1, 1, "0x181");
    // cobid must read as an integer, hex such as 0x181 included. "12a" stops OK before anything is
    // written, and the window stays open.
    SetCell(Fpdo->sgb, 1, 1, "12a");
    QTest::mouseClick(Fpdo->bitbtn1, Qt::LeftButton);
    EXPECT_EQ(prompts.Errors(), QStringList{"'12a' is not a valid integer value"});
    EXPECT_NE(Fpdo->result(), QDialog::Accepted);
    EXPECT_TRUE(Fpdo->isVisible());
    EXPECT_EQ(ReadFile(rpdodef), "<rpdodef/>");
}

TEST_F(BridgeEditors, PdoImportPlacesRecordsByTheSheetCodes) {
    WriteFile(rpdodef, "<rpdodef/>");
    for (const char* workbook : kWorkbooks) {
        Fpdo->show();
        prompts.Clear();
        prompts.AnswerFile(QString::fromStdString(gwtest::DataPath(workbook)));
        QTest::mouseClick(Fpdo->bitbtn4, Qt::LeftButton);
        EXPECT_EQ(Cell(Fpdo->sga, 1, 1), "0x181") << workbook;
        // The sheet's code field is side then flag: "01" places the record in table A with flag 1,
        // and "10" places it in B with flag 0. A decimal cobid such as 513 is kept as written.
        EXPECT_EQ(Cell(Fpdo->sga, 3, 1), "1") << workbook; // "01"
        EXPECT_EQ(Cell(Fpdo->sgb, 1, 1), "513") << workbook;
        EXPECT_EQ(Cell(Fpdo->sgb, 3, 1), "0") << workbook; // "10"
        EXPECT_EQ(Cell(Fpdo->sgb, 4, 1), "") << workbook;
        EXPECT_EQ(Cell(Fpdo->sgb, 1, 2), "0x182") << workbook; // the title line skipped
        EXPECT_EQ(prompts.Messages().size(), 1) << workbook;
        Fpdo->hide();
    }
}

// The import's message tells what the command line tells (records not
// placed, the stored PDO entries the imported PDOs would move, a first row
// that looks like a record); the editor still has Cancel, which leaves the
// document as it was.
TEST_F(BridgeEditors, PdoImportTellsWhatItLeftOutAndWhichStoredEntriesWouldMove) {
    // Builds one stored PDO row, where en_bypass carries the side and flag code as OK writes it.
    const auto row = [](const char* cobid, const char* code) {
        return std::string("<row cobid=\"") + cobid + "\" id_dev_orig=\"\" en_bypass=\"" + code +
               "\" posind=\"\" n_tpdo=\"\"/>";
    };
    // Side A of the stored PDO editor: 0x181, 0x182; side B: 0x201.
    const std::string pdos =
        "<rpdodef>" + row("0x201", "3") + row("0x181", "1") + row("0x182", "0") + "</rpdodef>";
    WriteFile(rpdodef, pdos);
    // The stored PDO entries whose PDO positions the import reports as moving.
    WriteFile(dir / "sdopdo.xml", ReadFile(gwtest::DataPath("bridge/title-row/sdopdo.xml")));
    const auto import = [&](const char* workbook) {
        Fpdo->show();
        prompts.Clear();
        prompts.AnswerFile(QString::fromStdString(gwtest::DataPath(workbook)));
        QTest::mouseClick(Fpdo->bitbtn4, Qt::LeftButton);
        const QStringList shown = prompts.Messages();
        // Cancel closes the editor without OK, so the import's changes never reach rpdodef.xml.
        QTest::mouseClick(Fpdo->bitbtn2, Qt::LeftButton); // Cancel
        return shown;
    };
    EXPECT_EQ(
        import("bridge/truth-leftout.xlsx"),
        QStringList{"2 records of sheet \"rpdodef\" were not placed: table A holds only 10 "
                    "entries (rows 12, 13).\n"
                    "A stored PDO entry names its PDO by its position on its side: with the "
                    "imported PDOs, 3 entries of sdopdo.xml belong to another PDO: row 1 (index "
                    "0x2000, subindex 1, CanA PDO 1) from 0x181 to 0x201; row 2 (index 8192, "
                    "subindex 2, CanA PDO 2) from 0x182 to no PDO, so it is dropped; row 3 (index "
                    "0x3000, subindex 0, CanB PDO 1) from 0x201 to 0x181."});
    // Table A is filled to its tenth row, and the two records after it are the ones reported as
    // not placed.
    EXPECT_EQ(Cell(Fpdo->sga, 1, 10), "0x18A");
    EXPECT_FALSE(Fpdo->isVisible());
    EXPECT_EQ(ReadFile(rpdodef), pdos);

    // Shown again, as a user reopens it: a sheet typed without its title row.
    EXPECT_EQ(import("bridge/truth-untitled.ods").join("|").toStdString(),
              "row 1 of sheet \"rpdodef\" was taken as the column names, but it looks like a "
              "record (01 in its code field); add a title row.\n"
              "A stored PDO entry names its PDO by its position on its side: with the imported "
              "PDOs, 3 entries of sdopdo.xml belong to another PDO: row 1 (index 0x2000, "
              "subindex 1, CanA PDO 1) from 0x181 to 0x201; row 2 (index 8192, subindex 2, CanA "
              "PDO 2) from 0x182 to no PDO, so it is dropped; row 3 (index 0x3000, subindex 0, "
              "CanB PDO 1) from 0x201 to 0x182.");
    EXPECT_EQ(ReadFile(rpdodef), pdos);
}

// The spreadsheet keys: a block pasted near the end of the table fills what
// fits and says how much did not; Ctrl+Z takes it back.
TEST_F(BridgeEditors, PasteNearTheEndOfTheSdoTableKeepsWhatFits) {
    Fsdo->show();
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    QApplication::setActiveWindow(Fsdo);
    QT_WARNING_POP
    ASSERT_TRUE(QTest::qWaitForWindowActive(Fsdo));
    QTableWidget* g = Fsdo->sga;
    g->setFocus();
    // Three clipboard rows of two tab-separated fields, with CRLF between rows, as a spreadsheet
    // copies them.
    QGuiApplication::clipboard()->setText("1\t0x2000\r\n0\t0x2001\r\n1\t0x2002\r\n");
    // The zero-based row 1498 is the 1499th 1-based row. Pasting from the RW column puts the
    // second field under Index. Only two of the three rows fit, so one is reported.
    g->setCurrentCell(1498, 1); // entry 1498, the second to last
    QTest::keyClick(g, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Cell(g, 2, 1499), "0x2000");
    EXPECT_EQ(Cell(g, 2, 1500), "0x2001");
    EXPECT_EQ(prompts.Messages(), QStringList{"1 row not pasted: the table holds 1500 entries"});
    // Undo removes the pasted block, so the last entry is empty again. The clipboard is then
    // cleared so no later test pastes this text.
    QTest::keyClick(g, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Cell(g, 2, 1500), "");
    QGuiApplication::clipboard()->clear();
}

// Text XML cannot hold is refused on OK with its row and column, and that
// cell is selected; nothing is written.
TEST_F(BridgeEditors, PdoOkRefusesAControlCharacterAndSelectsItsCell) {
    WriteFile(rpdodef, "<rpdodef/>");
    Fpdo->show();
    SetCell(Fpdo->sga, 1, 1, "0x181");
    SetCell(Fpdo->sgb, 1, 1, "0x201");
    SetCell(Fpdo->sgb, 2, 1, QString("dev") + QChar(0x01));
    QTest::mouseClick(Fpdo->bitbtn1, Qt::LeftButton);
    // The row in the message is 0-based. The character's position is 1-based, so the fourth
    // character of "dev" plus U+0001 is the one refused.
    EXPECT_EQ(prompts.Errors(),
              QStringList{"Error row 0!! id_dev_orig: character 4 (U+0001) cannot be stored in an "
                          "XML document. "});
    // OK switches to the tab of the offending table and selects the offending cell so the user
    // lands on it.
    EXPECT_EQ(Fpdo->PageControl1->currentIndex(), 1);
    EXPECT_EQ(Fpdo->sgb->currentRow(), 0);
    EXPECT_EQ(Fpdo->sgb->currentColumn(), 2);
    EXPECT_EQ(ReadFile(rpdodef), "<rpdodef/>");
    EXPECT_TRUE(Fpdo->isVisible());
}

// The main window's hidden "Set Traslate PDO" opens the editor; nothing opens the SDO one.
TEST_F(BridgeEditors, TheHiddenMainWindowButtonOpensThePdoEditor) {
    EXPECT_FALSE(gw::FBrinvaleFirmWare->btn_Pdo->isVisible());
    // Runs the click, closes whichever modal window opens and returns its object name, even though
    // the button itself is hidden.
    const QString opened = gwtest::InNextModal([] { gw::FBrinvaleFirmWare->btn_Pdo->click(); },
                                               [](QWidget* w) { w->close(); });
    EXPECT_EQ(opened, "Fpdo");
    EXPECT_EQ(prompts.Messages(), QStringList{"File XML not found"});
}

// An unreadable document: the editor says so, and OK asks before replacing it.
TEST_F(BridgeEditors, OkOverADocumentThatFailedToLoadAsksFirst) {
    // The second row lacks required attributes, so loading reports an error yet keeps the rows
    // read before it.
    WriteFile(rpdodef, "<rpdodef><row cobid=\"0x181\" id_dev_orig=\"1\" en_bypass=\"3\" "
                       "posind=\"\" n_tpdo=\"\"/><row cobid=\"2\"/></rpdodef>");
    Fpdo->show();
    EXPECT_EQ(prompts.Messages(), QStringList{"Error in reading file XML"});
    EXPECT_EQ(Cell(Fpdo->sga, 1, 1), "0x181");
    // The queued "no" answers the replace question that OK raises. The window stays open, and the
    // file keeps the unreadable row.
    prompts.AnswerQuestion(false);
    QTest::mouseClick(Fpdo->bitbtn1, Qt::LeftButton);
    ASSERT_EQ(prompts.All().back().kind, gwtest::Shown::Question);
    EXPECT_EQ(prompts.All().back().text.toStdString(),
              rpdodef + " could not be read. Replace it with what is shown?");
    EXPECT_TRUE(Fpdo->isVisible());
    EXPECT_NE(ReadFile(rpdodef).find("<row cobid=\"2\"/>"), std::string::npos);
    // A "yes" writes only what the grids show, so the unreadable row is gone.
    prompts.AnswerQuestion(true);
    QTest::mouseClick(Fpdo->bitbtn1, Qt::LeftButton);
    EXPECT_EQ(Fpdo->result(), QDialog::Accepted);
    EXPECT_EQ(ReadFile(rpdodef), "<rpdodef><row cobid=\"0x181\" id_dev_orig=\"1\" en_bypass=\"3\" "
                                 "posind=\"\" n_tpdo=\"\"/></rpdodef>");
}

} // namespace
