/*
 * Edits the PDO translation tables, with one grid per bus direction on two tabs. The constructor
 * makes the grids, but BuildGrids sets them up as entry grids only on the first ShowTables, and
 * until then Tables returns empty tables. FormShow loads rpdodef.xml and shows it. OK, export and
 * import all pass through Tables and ShowTables. An event filter on both grids refits the columns
 * on every resize.
 */
#include "bridge/Updo.h"

#include "app/UBrinvaleFirmWare.h"
#include "app/project_globals.h"
#include "bridge/bridge_xml.h"
#include "bridge/stored_pdo.h"
#include "ui/entry_grid.h"
#include "ui/prompts.h"

#include <QEvent>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

namespace gw {

TFpdo* Fpdo = nullptr;

TFpdo::TFpdo(QWidget* parent) : BridgeWindow("Fpdo", "Define Traslate PDO", {600, 330}, parent) {
    auto* layout = new QVBoxLayout(Content());
    layout->setContentsMargins(0, 0, 0, 0);
    PageControl1 = new QTabWidget(Content());
    PageControl1->setObjectName("PageControl1");
    layout->addWidget(PageControl1);
    sga = AddGridTab(PageControl1, "PDO From CanA to CanB", "sga");
    sgb = AddGridTab(PageControl1, "PDO From CanB to CanA", "sgb");
    // Each grid's resizes come to eventFilter, which keeps the columns in step with the grid's
    // width.
    sga->installEventFilter(this);
    sgb->installEventFilter(this);
}

void TFpdo::BuildGrids() {
    if (built_)
        return;
    // A default PdoTranslationTables gives SetupEntryGrid the shape of each table. {4, 5} is
    // passed to both grids alike.
    const PdoTranslationTables empty;
    SetupEntryGrid(sga, empty.a, {4, 5});
    SetupEntryGrid(sgb, empty.b, {4, 5});
    built_ = true;
    FitColumns(sga);
    FitColumns(sgb);
}

// Every column a sixth of the grid, rounded half to even, less 5.
void TFpdo::FitColumns(QTableWidget* grid) {
    // For a 600-pixel grid, 600/6 = 100, so each column is 95. For 315 pixels, 52.5 rounds to 52
    // under the default round-to-nearest-even mode, giving 47.
    const int w = static_cast<int>(std::nearbyint(grid->width() / 6.0)) - 5;
    for (int c = 0; c < grid->columnCount(); ++c)
        grid->setColumnWidth(c, w);
}

bool TFpdo::eventFilter(QObject* watched, QEvent* event) {
    // Only the two grids' resize events are acted on. Every event still goes to the base filter.
    if (event->type() == QEvent::Resize && (watched == sga || watched == sgb))
        FitColumns(static_cast<QTableWidget*>(watched));
    return BridgeWindow::eventFilter(watched, event);
}

PdoTranslationTables TFpdo::Tables() const {
    PdoTranslationTables t;
    // Before BuildGrids the grids are not set up as entry grids and are not read, so the tables
    // stay empty.
    if (built_) {
        GridToEntries(sga, t.a);
        GridToEntries(sgb, t.b);
    }
    return t;
}

void TFpdo::ShowTables(const PdoTranslationTables& tables) {
    BuildGrids();
    EntriesToGrid(tables.a, sga);
    EntriesToGrid(tables.b, sgb);
}

void TFpdo::FormShow() {
    PdoTranslationTables tables;
    BridgeLoad loaded;
    // If LoadForShow returns false, the grids keep what they showed before.
    if (!LoadForShow(ReadingDocumentText(kRpdoDefFile), [&](const ProgressHooks* progress) {
            loaded = LoadPdoTranslation(Project.RpdoDefPath, tables, progress);
        }))
        return;
    ShowTables(tables);
    TellLoad(loaded, Project.RpdoDefPath, kRpdoDefFile, true);
}

void TFpdo::BitBtn1Click() {
    if (Project.ProjectDir.empty()) {
        CurrentPrompts().Message(this, kMsgProjectNotValid);
        return;
    }
    // A cobid that is not an integer ends here with the conversion message;
    // nothing is written and the window stays open.
    const PdoTranslationTables tables = Tables();
    const std::string text = PdoTranslationDocumentText(tables);
    // A cell that does not fit is pointed out through the tab widget and both grids, and the file
    // is left as it was.
    if (const auto unfit = FirstUnfitPdoCell(tables)) {
        ShowRefusedCell(this, *unfit, PageControl1, sga, sgb);
        return;
    }
    // The guard may decline, which leaves the window open and the file untouched.
    if (!documentGuard_.MayReplace(this))
        return;
    SaveDocumentText(Project.RpdoDefPath, text);
    done(QDialog::Accepted);
}

void TFpdo::Button1Click() {
    RunCsvExport(rpdodef::kSheetName, PdoTranslationCsvLines(Tables()));
}

void TFpdo::BitBtn4Click() {
    PdoTranslationTables tables;
    // The importer fills the local tables, and the grids change only through the apply callback.
    RunSheetImport(
        this, PdoTranslationImporter(tables), [&](const ProgressHooks*) { ShowTables(tables); },
        ProgressAfterMs,
        [&](ImportReport& report) {
            // OK would move the stored PDO entries that hang on a shifted PDO.
            if (auto moved = StoredEntriesMovedBy(tables, Project.RpdoDefPath, Project.SdoPdoPath))
                report.notes.push_back(std::move(*moved));
        });
}

} // namespace gw
