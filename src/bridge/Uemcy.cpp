/*
 * Edits the EMCY translation definitions for both bus directions, with one tab per direction. Each
 * tab has a list of definition lines and, beside it, the fields, enable check box and alias radio
 * buttons of the selected definition. Build makes the controls the first time FormShow or an
 * import runs. FormShow clears everything, loads emcydef.xml into lists_ and refills the list
 * boxes through ShowLists. Choosing a line copies its stored definition into the controls. New,
 * Modify and Delete change lists_ and the list box together, so row i of a list box stays entry i
 * of lists_. OK, export and import all work from lists_, not from the controls.
 */
#include "bridge/Uemcy.h"

#include "app/project_globals.h"
#include "bridge/bridge_xml.h"
#include "common/file_io.h"
#include "ui/bridge_controls.h"
#include "ui/guard.h"
#include "ui/look.h"
#include "ui/prompts.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>

namespace gw {

TFemcy* Femcy = nullptr;

namespace {

// The field labels with their range hints, in field order.
constexpr const char* kFieldLabels[] = {
    "ID_EMCY (1..127)",
    "Mask_error_code (0..65535)",
    "MAsk_error_Reg (0..255)",
    "Mask_Manu1 (0..65535)",
    "Mask_Manu2 (0..65535)",
    "Mask_Manu3 (0..255)",
    "Enabled_mask_error_code (0..65535)",
    "Enabled_mask_error_Reg (0..255)",
    "Enabled_Mask_Manu1 (0..65535)",
    "Enabled_Mask_Manu2 (0..65535)",
    "Enabled_Mask_Manu3 (0..255)",
};

// Alias captions by value; value 0 names the tab's own bus.
constexpr const char* kAliasCaptions[] = {
    nullptr,           "Error code byte  HIGH", "Error code byte LOW",
    "Error Reg",       "Manu1 byte HIGH",       "Manu1 byte LOW",
    "Manu2 byte HIGH", "Manu2 byte LOW",        "Manu3"};
// Radio button names by value: r1 r2 r3 r9 r4 ... r8.
constexpr const char* kAliasNames[] = {"r1", "r2", "r3", "r9", "r4", "r5", "r6", "r7", "r8"};

// Converts with QString::fromStdString, which reads the bytes as UTF-8.
QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

} // namespace

// Only the window frame is made here. BuildTab places the tab controls at fixed pixel positions,
// so the client area is held at the same 553 by 556 as the window.
TFemcy::TFemcy(QWidget* parent)
    : BridgeWindow("Femcy", "Set Traslate EMCY", QSize(553, 556), parent) {
    SetFixedClientSize(this, 553, 556);
    // This editor's OK button is named LbButton1.
    LbButton1 = bitbtn1;
    // The bar's button is renamed so that lookups by object name find it as LbButton1.
    LbButton1->setObjectName("LbButton1");
}

// Runs once: built_ is set before the tabs are made, and every later call returns at once. Both
// FormShow and BitBtn4Click call it, so an import made before any show still has controls to fill.
void TFemcy::Build() {
    if (built_)
        return;
    built_ = true;
    PageControl1 = ContentTabs(Content());
    // CanA is built first, which puts its page at tab index 0. StartControl's list {LBCanA,
    // LBCanB} relies on that order.
    BuildTab(EmcyList::CanA);
    BuildTab(EmcyList::CanB);

    // The handlers are connected only after both BuildTab calls, because NewA, NewB and the other
    // buttons stay null until BuildTab assigns them.
    for (QPushButton* b : {NewA, NewB})
        OnClickOf(b, this, &TFemcy::NewClick);
    for (QPushButton* b : {ModifyA, ModifyB})
        OnClickOf(b, this, &TFemcy::ModifyClick);
    for (QPushButton* b : {DeleteA, DeleteB})
        OnClickOf(b, this, &TFemcy::DeleteClick);
    // currentRowChanged also fires when code changes the row. That is why ClearAll, SelectLine,
    // ShowLists, NewClick and DeleteClick block the list's signals around their changes. The
    // lambda captures l, so one handler serves both lists.
    for (QListWidget* l : {LBCanA, LBCanB})
        connect(l, &QListWidget::currentRowChanged, this,
                [this, l] { Guarded(this, [&] { LBCanClick(l); }); });
}

// Makes one tab page. It then copies each new widget into the matching public member (Eid_devA,
// r1a and the rest), so the Tab array and those names reach the same controls.
void TFemcy::BuildTab(EmcyList which) {
    const bool a = which == EmcyList::CanA;
    const QString suffix = a ? "A" : "B";
    auto* page = new QWidget;
    page->setObjectName(a ? "TabSheetA" : "TabSheetB");
    PageControl1->addTab(page, a ? "From CAN A" : "From CAN B");
    Tab& tab = TabOf(which);

    tab.list = new QListWidget(page);
    tab.list->setObjectName("LBCan" + suffix);
    tab.list->setGeometry(8, 8, 110, 300);

    // Field rows sit 24 pixels apart from y = 8. For example, field 10 is at 8 + 10*24 = 248, just
    // above the check box at 276.
    for (int i = 0; i < emcydef::kTextCount; ++i) {
        const int y = 8 + i * 24;
        auto* label = new QLabel(kFieldLabels[i], page);
        label->setGeometry(132, y + 2, 230, 17);
        auto* edit = new QLineEdit(page);
        edit->setObjectName(QString("E") + emcydef::kTextAttributes[i] + suffix);
        edit->setGeometry(370, y, 110, 21);
        // Field i is stored at index i, so the labels, tab.fields and TClEmcy::texts all share one
        // order.
        tab.fields[static_cast<std::size_t>(i)] = edit;
    }
    tab.enable = new QCheckBox(a ? "Enabled_Traslate to CANB" : "Enabled_Traslate to CANA", page);
    tab.enable->setObjectName(a ? "enablea" : "enableb");
    tab.enable->setGeometry(132, 276, 250, 19);

    auto* group = new QGroupBox("Allias use", page);
    group->setObjectName(a ? "RGa" : "RGb");
    group->setGeometry(132, 304, 396, 166);
    const char* statics[] = {a ? "ID CANA EMCY " : "ID CANB EMCY ", "Traslate in",
                             a ? "CANB EMCY at:" : "CANA EMCY at:"};
    for (int i = 0; i < 3; ++i) {
        auto* l = new QLabel(statics[i], group);
        l->setGeometry(12, 46 + i * 20, 120, 17);
    }
    // Each radio's index v is the alias value the definition stores, so position, not the number
    // in the name, carries the meaning: r9 holds value 3. All radios share one group box as
    // parent, so checking one unchecks the others.
    for (int v = 0; v < emcydef::kAliasCount; ++v) {
        const char* caption =
            v == 0 ? (a ? "No traslate ID CANA" : "No traslate ID CANB") : kAliasCaptions[v];
        auto* r = new QRadioButton(caption, group);
        r->setObjectName(QString(kAliasNames[v]) + (a ? "a" : "b"));
        r->setGeometry(150, 18 + v * 16, 230, 16);
        tab.alias[static_cast<std::size_t>(v)] = r;
    }

    QPushButton* del = PlaceButton(page, a ? "DeleteA" : "DeleteB", "Delete EMCY", 8, 318, 110);
    QPushButton* add = PlaceButton(page, a ? "NewA" : "NewB", "New EMCY", 8, 350, 110);
    QPushButton* mod = PlaceButton(page, a ? "ModifyA" : "ModifyB",
                                   a ? "Modify ENCY" : "Modify EMCY", 8, 382, 110);

    // Entry i receives tab.fields[i], so this order must follow kFieldLabels.
    QLineEdit** named[] = {a ? &Eid_devA : &Eid_devB,
                           a ? &Emask_eq_ecA : &Emask_eq_ecB,
                           a ? &Emask_eq_erA : &Emask_eq_erB,
                           a ? &Emask_eq_m1A : &Emask_eq_m1B,
                           a ? &Emask_eq_m2A : &Emask_eq_m2B,
                           a ? &Emask_eq_m3A : &Emask_eq_m3B,
                           a ? &Eenmask_eq_ecA : &Eenmask_eq_ecB,
                           a ? &Eenmask_eq_erA : &Eenmask_eq_erB,
                           a ? &Eenmask_eq_m1A : &Eenmask_eq_m1B,
                           a ? &Eenmask_eq_m2A : &Eenmask_eq_m2B,
                           a ? &Eenmask_eq_m3A : &Eenmask_eq_m3B};
    for (std::size_t i = 0; i < tab.fields.size(); ++i)
        *named[i] = tab.fields[i];
    // Same order as kAliasNames, so r9a or r9b receives alias[3].
    QRadioButton** radios[] = {a ? &r1a : &r1b, a ? &r2a : &r2b, a ? &r3a : &r3b,
                               a ? &r9a : &r9b, a ? &r4a : &r4b, a ? &r5a : &r5b,
                               a ? &r6a : &r6b, a ? &r7a : &r7b, a ? &r8a : &r8b};
    for (std::size_t i = 0; i < tab.alias.size(); ++i)
        *radios[i] = tab.alias[i];
    (a ? LBCanA : LBCanB) = tab.list;
    (a ? enablea : enableb) = tab.enable;
    (a ? RGa : RGb) = group;
    (a ? DeleteA : DeleteB) = del;
    (a ? NewA : NewB) = add;
    (a ? ModifyA : ModifyB) = mod;
}

// Any button that is not one of the three B buttons maps to CanA, a null button included.
EmcyList TFemcy::ListOfButton(QAbstractButton* button) const {
    return (button == NewB || button == ModifyB || button == DeleteB) ? EmcyList::CanB
                                                                      : EmcyList::CanA;
}

// Empties lists_ and both tabs with the list signals blocked, so LBCanClick does not run. Alias 0
// is checked so that each group still has a radio set.
void TFemcy::ClearAll() {
    lists_.Clear();
    for (Tab& tab : tabs_) {
        const QSignalBlocker quiet(tab.list);
        tab.list->clear();
        for (QLineEdit* e : tab.fields)
            e->clear();
        tab.enable->setChecked(false);
        tab.alias[0]->setChecked(true);
    }
}

void TFemcy::SelectLine(EmcyList which, int row) {
    const QSignalBlocker quiet(TabOf(which).list);
    TabOf(which).list->setCurrentRow(row);
}

// An alias outside 0 to kAliasCount-1 leaves the radios as they were, so the alias of the
// definition shown before stays checked.
void TFemcy::ShowDefinition(EmcyList which, const TClEmcy& def) {
    Tab& tab = TabOf(which);
    for (std::size_t i = 0; i < tab.fields.size(); ++i)
        tab.fields[i]->setText(Q(def.texts[i]));
    tab.enable->setChecked(def.enable);
    if (def.alias >= 0 && def.alias < emcydef::kAliasCount)
        tab.alias[static_cast<std::size_t>(def.alias)]->setChecked(true);
}

// If no radio is checked, def.alias keeps the value TClEmcy starts with.
TClEmcy TFemcy::DefinitionOfControls(EmcyList which) const {
    const Tab& tab = tabs_[static_cast<int>(which)];
    TClEmcy def;
    for (std::size_t i = 0; i < tab.fields.size(); ++i)
        def.texts[i] = tab.fields[i]->text().toStdString();
    def.enable = tab.enable->isChecked();
    for (std::size_t v = 0; v < tab.alias.size(); ++v)
        if (tab.alias[v]->isChecked())
            def.alias = static_cast<int>(v);
    return WithZeroForEmpty(def);
}

// The ticker counts lines across both lists. With 3 lines in CanA and 2 in CanB it is told 0, 1, 2
// and then 3, 4, out of 5.
void TFemcy::ShowLists(const ProgressHooks* progress) {
    // A big document's lists take a while: they count as part of its load.
    ProgressTicker ticker(progress, lists_[EmcyList::CanA].size() + lists_[EmcyList::CanB].size());
    std::uint64_t shown = 0;
    for (EmcyList which : {EmcyList::CanA, EmcyList::CanB}) {
        Tab& tab = TabOf(which);
        {
            const QSignalBlocker quiet(tab.list);
            tab.list->clear();
            for (const EmcyItem& item : lists_[which]) {
                ticker.At(shown++);
                tab.list->addItem(Q(item.line));
            }
        }
        // Only a list with lines gets a selection. SelectLine blocks the handler, so the
        // definition is shown directly. For an empty list the fields are left as they are, and
        // both callers have just emptied them with ClearAll.
        if (!lists_[which].empty()) {
            SelectLine(which, 0);
            ShowDefinition(which, lists_[which].front().def);
        }
    }
}

QWidget* TFemcy::StartControl() {
    return ControlOfTabInView(PageControl1, {LBCanA, LBCanB});
}

// Each show reloads from disk, which drops edits not yet saved. ShowLists runs inside the load
// callback, so listing the lines counts against the same progress.
void TFemcy::FormShow() {
    Build();
    ClearAll();
    BridgeLoad load;
    if (!LoadForShow(ReadingDocumentText(kEmcyDefFile), [&](const ProgressHooks* progress) {
            load = LoadEmcyDefs(Project.EmcyDefPath, lists_, progress);
            ShowLists(progress);
        }))
        return;
    // OK passes this flag on to SaveAndAccept.
    loadFailed_ = ShowLoadNotice(this, load, kMsgXmlNotFound, kMsgErrorReadingXml);
}

// The row check drops -1 (no line selected) and any row past the end of lists_.
void TFemcy::LBCanClick(QListWidget* list) {
    const EmcyList which = list == LBCanB ? EmcyList::CanB : EmcyList::CanA;
    const int row = list->currentRow();
    if (row < 0 || row >= static_cast<int>(lists_[which].size()))
        return;
    ShowDefinition(which, lists_[which][static_cast<std::size_t>(row)].def);
}

// Sends field 0's text and the selected line's text to EmcyIdAccepted, which judges them against
// this tab's list. New passes force as true and Modify passes false. A line must be selected,
// because its item is read.
bool TFemcy::IdAccepted(EmcyList which, bool force) {
    Tab& tab = TabOf(which);
    const QListWidgetItem* selected = tab.list->currentItem();
    const std::string id = tab.fields[0]->text().toStdString();
    if (EmcyIdAccepted(id, selected->text().toStdString(), force, lists_[which]))
        return true;
    CurrentPrompts().Error(this, emcydef::kMsgIndexNotValid);
    return false;
}

void TFemcy::NewClick(QAbstractButton* button) {
    const EmcyList which = ListOfButton(button);
    Tab& tab = TabOf(which);
    // With no line selected (an empty list, or after a deletion) the ID is not checked.
    if (tab.list->currentRow() >= 0 && !IdAccepted(which, true))
        return;
    const QString line = tab.fields[0]->text();
    // The line text is field 0 as typed, while the definition passes through DefinitionOfControls.
    // An empty ID field therefore gives an empty line but a stored ID of "0".
    lists_[which].push_back({line.toStdString(), DefinitionOfControls(which)});
    {
        const QSignalBlocker quiet(tab.list);
        tab.list->addItem(line);
    }
    // The new row becomes current with signals blocked, so the fields keep what was typed.
    SelectLine(which, tab.list->count() - 1);
}

void TFemcy::ModifyClick(QAbstractButton* button) {
    const EmcyList which = ListOfButton(button);
    Tab& tab = TabOf(which);
    const int row = tab.list->currentRow();
    if (row < 0)
        return;
    if (!IdAccepted(which, false))
        return;
    // row indexes lists_ directly, because the list box and lists_ share one order.
    EmcyItem& item = lists_[which][static_cast<std::size_t>(row)];
    item.def = DefinitionOfControls(which);
    item.line = tab.fields[0]->text().toStdString();
    tab.list->item(row)->setText(Q(item.line));
}

// Removes the entry and its row, then leaves no row current. The next New therefore skips the ID
// check, and the fields still show the removed definition.
void TFemcy::DeleteClick(QAbstractButton* button) {
    const EmcyList which = ListOfButton(button);
    Tab& tab = TabOf(which);
    const int row = tab.list->currentRow();
    if (row < 0)
        return;
    lists_[which].erase(lists_[which].begin() + row);
    const QSignalBlocker quiet(tab.list);
    // takeItem hands the item over, and delete frees it.
    delete tab.list->takeItem(row);
    tab.list->setCurrentRow(-1);
    tab.list->clearSelection();
}

void TFemcy::BitBtn1Click() {
    // An ID that is not an integer ends here with the conversion message;
    // nothing is written and the window stays open.
    SaveAndAccept(
        Project.EmcyDefPath, [this](AtomicFileWriter& out) { WriteEmcyDefDocument(lists_, out); },
        loadFailed_);
}

// Exports lists_. Field edits that New or Modify has not applied are not included.
void TFemcy::Button1Click() {
    RunCsvExport(emcydef::kSheetName, EmcyDefCsvLines(lists_));
}

void TFemcy::BitBtn4Click() {
    // The import may come before any show, so the controls are made here.
    Build();
    // Into lists of its own, so that a cancelled import leaves the window's.
    EmcyLists imported;
    RunSheetImport(
        this, EmcyDefImporter(imported),
        [&](const ProgressHooks* progress) {
            // The clearing step empties the fields too; then each first line is shown.
            ClearAll();
            // ClearAll empties lists_, so the imported lists must be moved in after it, not
            // before.
            lists_ = std::move(imported);
            ShowLists(progress);
        },
        ProgressAfterMs);
}

} // namespace gw
