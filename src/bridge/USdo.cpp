/*
 * Edits two SDO access tables, one per tab, each shown as a grid under a strip of two header
 * labels. The constructor only makes the tabs, strips and labels; the grids get their rows and
 * columns later in BuildGrids, which ShowTables runs first, so Tables returns default tables until
 * a show or import has built them. FormShow loads the project document and shows whatever was
 * read. OK checks every cell, asks the document guard, writes and closes. Resize events from
 * either grid, caught by the filter installed in the constructor, re-fit the column widths and
 * header labels.
 */
#include "bridge/USdo.h"

#include "app/UBrinvaleFirmWare.h"
#include "app/project_globals.h"
#include "ui/bridge_controls.h"
#include "ui/entry_grid.h"
#include "ui/look.h"
#include "ui/prompts.h"

#include <QEvent>
#include <QLabel>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace gw {

TFsdo* Fsdo = nullptr;

namespace {

// Height of each header strip, also used as the label height in FitColumns.
constexpr int kHeaderHeight = 20;
// Columns 4 to 8 describe the object on the other bus.
const std::vector<int> kOtherBusColumns{4, 5, 6, 7, 8};

// Makes a centred bold label on a strip; tinted labels (the right-hand ones) fill their background
// with light cyan.
QLabel* HeaderLabel(QWidget* strip, const char* name, const char* text, bool tinted) {
    auto* l = new QLabel(text, strip);
    l->setObjectName(name);
    l->setAlignment(Qt::AlignCenter);
    l->setFont(HouseFont(8, true));
    if (tinted) {
        l->setAutoFillBackground(true);
        QPalette p = l->palette();
        p.setColor(QPalette::Window, kLightCyan);
        l->setPalette(p);
    }
    return l;
}

} // namespace

TFsdo::TFsdo(QWidget* parent) : BridgeWindow("Fsdo", "Set SDO Access", {760, 560}, parent) {
    auto* layout = new QVBoxLayout(Content());
    layout->setContentsMargins(0, 0, 0, 0);
    PageControl1 = new QTabWidget(Content());
    PageControl1->setObjectName("PageControl1");
    layout->addWidget(PageControl1);

    auto* stripA = new QWidget;
    stripA->setFixedHeight(kHeaderHeight);
    Label1 = HeaderLabel(stripA, "Label1", "Define virtual index SDO in CAN A", false);
    Label2 = HeaderLabel(stripA, "Label2", "Input index address SDO in CAN B", true);
    sga = AddGridTab(PageControl1, "SDO from CAN A request to CAN B", "sga", stripA);

    auto* stripB = new QWidget;
    stripB->setFixedHeight(kHeaderHeight);
    Label3 = HeaderLabel(stripB, "Label3", "Define virtual index SDO in CAN B", false);
    Label4 = HeaderLabel(stripB, "Label4", "Input index address SDO in CAN A", true);
    sgb = AddGridTab(PageControl1, "SDO from CAN B request to CAN A", "sgb", stripB);

    // The filter lets eventFilter re-fit a grid's columns and labels each time that grid is
    // resized.
    sga->installEventFilter(this);
    sgb->installEventFilter(this);
}

// The 1500-row grids are set up when first shown, not at start.
void TFsdo::BuildGrids() {
    if (built_)
        return;
    // Default-constructed tables are passed to each grid's set-up; ShowTables then replaces the
    // grid contents with real entries.
    const SdoAccessTables empty;
    SetupEntryGrid(sga, empty.a, kOtherBusColumns);
    SetupEntryGrid(sgb, empty.b, kOtherBusColumns);
    // From here on Tables reads the grids instead of returning default tables.
    built_ = true;
    FitColumns(sga, Label1, Label2);
    FitColumns(sgb, Label3, Label4);
}

// Every column a tenth of the grid; the left label over the first four.
void TFsdo::FitColumns(QTableWidget* grid, QLabel* left, QLabel* right) {
    // Integer division drops the remainder: for example, a grid 765 wide split into ten slots
    // gives 76 per column.
    const int w = grid->width() / (sdoaccess::kColumns + 1);
    for (int c = 0; c < grid->columnCount(); ++c)
        grid->setColumnWidth(c, w);
    // The left label covers columns 0 to 3. The right label starts one pixel further and runs to
    // the grid's right edge: with w = 76 and a grid 765 wide, the left label is 304 wide and the
    // right one starts at 305 and is 461 wide.
    left->setGeometry(0, 0, 4 * w, kHeaderHeight);
    right->setGeometry(4 * w + 1, 0, grid->width() - 4 * w, kHeaderHeight);
}

bool TFsdo::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize) {
        if (watched == sga)
            FitColumns(sga, Label1, Label2);
        else if (watched == sgb)
            FitColumns(sgb, Label3, Label4);
    }
    // Resize events are still passed on, so the filter never swallows an event.
    return BridgeWindow::eventFilter(watched, event);
}

SdoAccessTables TFsdo::Tables() const {
    SdoAccessTables t;
    // Before the grids are built, default tables are returned rather than reading grids that were
    // never set up.
    if (built_) {
        GridToEntries(sga, t.a);
        GridToEntries(sgb, t.b);
    }
    return t;
}

void TFsdo::ShowTables(const SdoAccessTables& tables) {
    BuildGrids();
    EntriesToGrid(tables.a, sga);
    EntriesToGrid(tables.b, sgb);
}

QWidget* TFsdo::StartControl() {
    return ControlOfTabInView(PageControl1, {sga, sgb});
}

void TFsdo::FormShow() {
    SdoAccessTables tables;
    BridgeLoad loaded;
    // When LoadForShow reports false, FormShow returns before showing tables or any load message.
    if (!LoadForShow(ReadingDocumentText(kSdoAccessFile), [&](const ProgressHooks* progress) {
            loaded = LoadSdoAccess(Project.SdoAccessPath, tables, progress);
        }))
        return;
    // What was read before a failure stays in view.
    ShowTables(tables);
    // No document is no news: nothing sets it up but this editor.
    TellLoad(loaded, Project.SdoAccessPath, kSdoAccessFile, false);
}

void TFsdo::BitBtn1Click() {
    // Without a project there is no folder to write into.
    if (Project.ProjectDir.empty()) {
        CurrentPrompts().Message(this, kMsgProjectNotValid);
        return;
    }
    const SdoAccessTables tables = Tables();
    // Only the first failing cell is reported, and nothing is written.
    if (const auto unfit = FirstUnfitSdoAccessCell(tables)) {
        ShowRefusedCell(this, *unfit, PageControl1, sga, sgb);
        return;
    }
    // If the guard declines, the window stays open and the file is left alone.
    if (!documentGuard_.MayReplace(this))
        return;
    SaveSdoAccess(Project.SdoAccessPath, tables);
    done(QDialog::Accepted);
}

void TFsdo::Button1Click() {
    // Exports what the grids show now, including unsaved edits.
    RunCsvExport(sdoaccess::kSheetName, SdoAccessCsvLines(Tables()));
}

void TFsdo::BitBtn4Click() {
    SdoAccessTables tables;
    // The importer fills a local tables object, and the callback puts it into the grids.
    RunSheetImport(
        this, SdoAccessImporter(tables), [&](const ProgressHooks*) { ShowTables(tables); },
        ProgressAfterMs);
}

} // namespace gw
