/*
 * Edits, for each of two CAN sides, a list of PDOs and, under each PDO, a list of SDO entries
 * holding an index, a subindex and a high and low byte choice packed into one poscomp string.
 * Build makes the widgets once, one tab per side, and wires each side's five buttons and two lists
 * to shared handlers that find the side from the widget that fired. FormShow loads the stored
 * documents into model_ and lists the PDOs. A PDO click lists its entries, an entry click fills
 * the fields, and New or Modify write the fields back into model_ only after CheckSdoEntry accepts
 * them. Every list change the code makes itself runs under a QSignalBlocker, so PdoClick and
 * SdoClick run only for the user's clicks.
 */
#include "bridge/UInfoPdo.h"

#include "app/project_globals.h"
#include "bridge/bridge_documents.h"
#include "bridge/bridge_xml.h"
#include "common/file_io.h"
#include "ui/bridge_controls.h"
#include "ui/guard.h"
#include "ui/look.h"
#include "ui/prompts.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>

namespace gw {

// Shown modally by the main window's "Define store PDO" button.
TFInfopdo* FInfopdo = nullptr;

namespace {

// Base colour of each side's entry list.
inline const QColor kLightCyan(224, 255, 255);

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

QLabel* Label(QWidget* parent, const char* text, int x, int y, int w = 140) {
    auto* l = new QLabel(text, parent);
    l->setGeometry(x, y, w, 17);
    return l;
}

// A "Selected PDO Byte" group: "none" and "B1" to "B8" in three columns.
QGroupBox* ChoiceGroup(QWidget* parent, const char* name, int y, QButtonGroup*& choices) {
    auto* group = new QGroupBox("Selected PDO Byte", parent);
    group->setObjectName(name);
    group->setGeometry(370, y, 190, 84);
    choices = new QButtonGroup(group);
    for (int i = 0; i < sdopdo::kByteChoices; ++i) {
        auto* r = new QRadioButton(i == 0 ? QString("none") : QString("B%1").arg(i), group);
        r->setGeometry(10 + (i % 3) * 60, 20 + (i / 3) * 20, 58, 18);
        choices->addButton(r, i);
    }
    return group;
}

} // namespace

// No controls are made here; Build makes them on the first show or import.
TFInfopdo::TFInfopdo(QWidget* parent)
    : BridgeWindow("FInfopdo", "Define Store PDO", QSize(586, 420), parent) {
    SetFixedClientSize(this, 586, 420);
}

void TFInfopdo::Build() {
    // Both FormShow and BitBtn4Click call Build, so the built_ flag keeps the second call from
    // adding a second set of tabs.
    if (built_)
        return;
    built_ = true;
    PageControl1 = ContentTabs(Content());
    BuildSide(PdoSide::A);
    BuildSide(PdoSide::B);

    using Handler = void (TFInfopdo::*)(QAbstractButton*);
    // The order must match the captions in BuildSide (Delete, New, Modify, Copy, Paste), because
    // button i is wired to handler i.
    const Handler handlers[] = {&TFInfopdo::DeleteSdoClick, &TFInfopdo::NewSdoClick,
                                &TFInfopdo::ModifySdoClick, &TFInfopdo::CopySdoClick,
                                &TFInfopdo::PasteSdoClick};
    for (const Side& side : sides_) {
        for (std::size_t i = 0; i < side.buttons.size(); ++i) {
            OnClickOf(side.buttons[i], this, handlers[i]);
        }
        QListWidget* pdos = side.pdos;
        // Each lambda keeps its own list pointer, so one handler serves both sides through
        // SideOfList.
        connect(pdos, &QListWidget::currentRowChanged, this,
                [this, pdos] { Guarded(this, [&] { PdoClick(pdos); }); });
        QListWidget* entries = side.entries;
        connect(entries, &QListWidget::currentRowChanged, this,
                [this, entries] { Guarded(this, [&] { SdoClick(entries); }); });
    }
}

// The captions cross sides: tab CanA lists the SDOs of CAN B correlated with PDOs in CAN A, and
// tab CanB the reverse.
void TFInfopdo::BuildSide(PdoSide which) {
    const bool a = which == PdoSide::A;
    auto* page = new QWidget;
    page->setObjectName(a ? "TabSheetA" : "TabSheetB");
    PageControl1->addTab(page, a ? "CanA" : "CanB");
    Side& side = SideOf(which);

    Label(page, a ? "SDO CANB" : "SDO CANA", 8, 8);
    side.entries = new QListWidget(page);
    side.entries->setObjectName(a ? "LBSdoA" : "LBSdoB");
    side.entries->setGeometry(8, 28, 110, 250);
    QPalette cyan = side.entries->palette();
    cyan.setColor(QPalette::Base, kLightCyan);
    side.entries->setPalette(cyan);

    Label(page, "Correlated", 128, 0);
    Label(page, a ? "Index PDO in CANA" : "Index PDO in CANB", 128, 14);
    side.pdos = new QListWidget(page);
    side.pdos->setObjectName(a ? "LBPdoA" : "LBPdoB");
    side.pdos->setGeometry(128, 34, 110, 244);

    Label(page, a ? "Index SDO CANB" : "Index SDO CANA", 250, 12, 120);
    side.index = new QLineEdit(page);
    side.index->setObjectName(a ? "EIndexA" : "EIndexB");
    side.index->setGeometry(370, 10, 100, 21);
    Label(page, a ? "Subindex SDO CANB" : "Subindex SDO CANA", 250, 40, 120);
    side.subindex = new QLineEdit(page);
    side.subindex->setObjectName(a ? "ESubindexA" : "ESubindexB");
    side.subindex->setGeometry(370, 38, 100, 21);

    side.high = ChoiceGroup(page, a ? "RGHighA" : "RGHighB", 72, side.highChoices);
    Label(page, "Traslate in", 250, 96, 110);
    Label(page, "High SDO Byte", 250, 114, 110);
    side.low = ChoiceGroup(page, a ? "RGLowA" : "RGLowB", 164, side.lowChoices);
    Label(page, a ? "Trsalete in" : "Traslate in", 250, 188, 110);
    Label(page, "Low SDO Byte", 250, 206, 110);

    const char* captions[] = {"Delete SDO", "New SDO", "Modify SDO", "Copy SDO", "Paste SDO"};
    const char* names[] = {"DeleteSdo", "NewSdo", "ModifySdo", "CopySdo", "PasteSdo"};
    for (int i = 0; i < 5; ++i)
        side.buttons[static_cast<std::size_t>(i)] =
            PlaceButton(page, (std::string(names[i]) + (a ? "A" : "B")).c_str(), captions[i],
                        8 + i * 110, 292, 100);

    (a ? LBSdoA : LBSdoB) = side.entries;
    (a ? LBPdoA : LBPdoB) = side.pdos;
    (a ? EIndexA : EIndexB) = side.index;
    (a ? ESubindexA : ESubindexB) = side.subindex;
    (a ? RGHighA : RGHighB) = side.high;
    (a ? RGLowA : RGLowB) = side.low;
    (a ? DeleteSdoA : DeleteSdoB) = side.buttons[0];
    (a ? NewSdoA : NewSdoB) = side.buttons[1];
    (a ? ModifySdoA : ModifySdoB) = side.buttons[2];
    (a ? CopySdoA : CopySdoB) = side.buttons[3];
    (a ? PasteSdoA : PasteSdoB) = side.buttons[4];
}

// A group that belongs to no side also yields 0.
int TFInfopdo::Choice(const QGroupBox* group) const {
    for (const Side& side : sides_) {
        if (group == side.high || group == side.low) {
            // No item checked (a value beyond B8 was shown) counts as "none".
            const int id = (group == side.high ? side.highChoices : side.lowChoices)->checkedId();
            return id < 0 ? 0 : id;
        }
    }
    return 0;
}

// With no choice every button is unchecked; exclusivity is switched off for that, since an
// exclusive QButtonGroup will not let its checked button be cleared. ClearEntryView passes 0,
// which checks "none".
void TFInfopdo::SetChoice(QGroupBox* group, std::optional<int> choice) {
    for (Side& side : sides_) {
        if (group != side.high && group != side.low)
            continue;
        QButtonGroup* choices = group == side.high ? side.highChoices : side.lowChoices;
        if (choice) {
            choices->button(*choice)->setChecked(true);
        } else {
            choices->setExclusive(false);
            for (QAbstractButton* b : choices->buttons())
                b->setChecked(false);
            choices->setExclusive(true);
        }
    }
}

// Any button that is not one of side B's five counts as side A.
PdoSide TFInfopdo::SideOfButton(QAbstractButton* button) const {
    for (QAbstractButton* b : sides_[1].buttons)
        if (b == button)
            return PdoSide::B;
    return PdoSide::A;
}

PdoSide TFInfopdo::SideOfList(QListWidget* list) const {
    return list == sides_[1].entries || list == sides_[1].pdos ? PdoSide::B : PdoSide::A;
}

// Blocking signals keeps PdoClick or SdoClick from running for this change; row -1 also clears the
// highlighted selection.
void TFInfopdo::SelectLine(QListWidget* list, int row) {
    const QSignalBlocker quiet(list);
    list->setCurrentRow(row);
    if (row < 0)
        list->clearSelection();
}

// Clearing the list under a blocker keeps SdoClick from running for the rows being removed; both
// byte groups go back to "none".
void TFInfopdo::ClearEntryView(PdoSide which) {
    Side& side = SideOf(which);
    {
        const QSignalBlocker quiet(side.entries);
        side.entries->clear();
    }
    side.index->clear();
    side.subindex->clear();
    SetChoice(side.high, 0);
    SetChoice(side.low, 0);
}

QWidget* TFInfopdo::StartControl() {
    return ControlOfTabInView(PageControl1, {LBPdoA, LBPdoB});
}

// Fields are cleared before loading, so a failed load never leaves the previous entries on screen;
// when LoadForShow returns false the PDO lists and notices are skipped.
void TFInfopdo::FormShow() {
    Build();
    for (PdoSide which : {PdoSide::A, PdoSide::B})
        ClearEntryView(which);
    StoredPdoLoad load;
    if (!LoadForShow(ReadingDocumentText(kSdoPdoFile), [&](const ProgressHooks* progress) {
            load = LoadStoredPdos({JoinPath(Project.ProjectDir, kSdoAccessFile),
                                   Project.RpdoDefPath, Project.SdoPdoPath},
                                  model_, progress);
        }))
        return;
    ShowPdoLists();
    ShowLoadNotice(this, load.sdoAccess, sdopdo::kMsgSdoNotFound, sdopdo::kMsgSdoReadError);
    const bool pdosFailed =
        ShowLoadNotice(this, load.pdos, sdopdo::kMsgPdoNotFound, sdopdo::kMsgPdoReadError);
    // loadFailed_ is passed to SaveAndAccept when OK is pressed.
    loadFailed_ =
        ShowLoadNotice(this, load.entries, sdopdo::kMsgSdoPdoNotFound, sdopdo::kMsgSdoPdoReadError);
    // Stored entries of PDOs that could not be read were dropped: OK would lose them.
    if (pdosFailed && !load.dropped.empty())
        loadFailed_ = true;
}

// Each line shows the PDO's cobid, in model order, so a row number is an index into
// model_[which].pdos; no row is selected until the user clicks.
void TFInfopdo::ShowPdoLists() {
    for (PdoSide which : {PdoSide::A, PdoSide::B}) {
        QListWidget* list = SideOf(which).pdos;
        const QSignalBlocker quiet(list);
        list->clear();
        for (const TClPdo& pdo : model_[which].pdos)
            list->addItem(Q(pdo.cobid));
        SelectLine(list, -1);
    }
}

void TFInfopdo::PdoClick(QListWidget* list) {
    const PdoSide which = SideOfList(list);
    const int pdo = list->currentRow();
    // The row is checked against the model, since currentRowChanged can report -1 or a row the
    // model no longer has.
    if (pdo < 0 || pdo >= static_cast<int>(model_[which].pdos.size()))
        return;
    ClearEntryView(which);
    const QSignalBlocker quiet(SideOf(which).entries);
    const std::size_t count = model_[which].pdos[static_cast<std::size_t>(pdo)].entries.size();
    for (std::size_t k = 0; k < count; ++k)
        SideOf(which).entries->addItem(QString("Sdo%1").arg(k));
    SelectLine(SideOf(which).entries, -1);
}

void TFInfopdo::SdoClick(QListWidget* list) {
    const PdoSide which = SideOfList(list);
    Side& side = SideOf(which);
    // The PDO comes from the same side's PDO list, because the entry list only holds labels.
    const int pdo = side.pdos->currentRow();
    const int entry = list->currentRow();
    if (pdo < 0 || entry < 0)
        return;
    const std::vector<TClSdo>& entries = model_[which].pdos[static_cast<std::size_t>(pdo)].entries;
    if (entry >= static_cast<int>(entries.size()))
        return;
    const TClSdo& e = entries[static_cast<std::size_t>(entry)];
    side.index->setText(Q(e.index));
    side.subindex->setText(Q(e.subindex));
    const ByteChoices choices = UnpackByteChoices(e.poscomp);
    SetChoice(side.high, choices.high);
    SetChoice(side.low, choices.low);
}

std::string TFInfopdo::PoscompOfChoices(PdoSide which) const {
    const Side& side = sides_[static_cast<int>(which)];
    return PackByteChoices(Choice(side.high), Choice(side.low));
}

// New passes -1 for both positions; Modify passes the selected PDO and entry. On refusal the
// check's message is shown and model_ stays as it is.
bool TFInfopdo::EntryAccepted(PdoSide which, int pdo, int entry) {
    const Side& side = SideOf(which);
    const SdoCheck result =
        CheckSdoEntry(side.index->text().toStdString(), side.subindex->text().toStdString(), pdo,
                      entry, model_[which].pdos, model_[which].sdoAccess);
    if (result == SdoCheck::Accept)
        return true;
    CurrentPrompts().Error(this, SdoCheckMessage(result));
    return false;
}

void TFInfopdo::NewSdoClick(QAbstractButton* button) {
    const PdoSide which = SideOfButton(button);
    Side& side = SideOf(which);
    const int pdo = side.pdos->currentRow();
    // Without a selected PDO there is no vector to append to.
    if (pdo < 0)
        return;
    if (!EntryAccepted(which, -1, -1))
        return;
    std::vector<TClSdo>& entries = model_[which].pdos[static_cast<std::size_t>(pdo)].entries;
    // The new line's label equals its index: with three entries it is Sdo3, the same index
    // push_back gives the new entry.
    const int line = side.entries->count();
    {
        const QSignalBlocker quiet(side.entries);
        side.entries->addItem(QString("Sdo%1").arg(line));
    }
    SelectLine(side.entries, line);
    entries.push_back({side.index->text().toStdString(), side.subindex->text().toStdString(),
                       PoscompOfChoices(which)});
}

// Both rows are read even when one is -1; the result is true only when a PDO and an entry are both
// selected.
bool TFInfopdo::SelectedEntry(PdoSide which, int& pdo, int& entry) {
    pdo = SideOf(which).pdos->currentRow();
    entry = SideOf(which).entries->currentRow();
    return pdo >= 0 && entry >= 0;
}

void TFInfopdo::ModifySdoClick(QAbstractButton* button) {
    const PdoSide which = SideOfButton(button);
    Side& side = SideOf(which);
    int pdo = -1;
    int entry = -1;
    if (!SelectedEntry(which, pdo, entry) || !EntryAccepted(which, pdo, entry))
        return;
    // Overwrites the entry in place, so its label and position stay.
    model_[which].pdos[static_cast<std::size_t>(pdo)].entries[static_cast<std::size_t>(entry)] = {
        side.index->text().toStdString(), side.subindex->text().toStdString(),
        PoscompOfChoices(which)};
}

void TFInfopdo::DeleteSdoClick(QAbstractButton* button) {
    const PdoSide which = SideOfButton(button);
    Side& side = SideOf(which);
    int pdo = -1;
    int entry = -1;
    if (!SelectedEntry(which, pdo, entry))
        return;
    std::vector<TClSdo>& entries = model_[which].pdos[static_cast<std::size_t>(pdo)].entries;
    // The list row and the vector index agree because PdoClick and NewSdoClick add lines in vector
    // order; after a delete of Sdo1 of three, the remaining lines read Sdo0 and Sdo2 while they
    // sit at indexes 0 and 1.
    entries.erase(entries.begin() + entry);
    // The other lines keep their labels until the PDO is clicked again.
    const QSignalBlocker quiet(side.entries);
    delete side.entries->takeItem(entry);
    SelectLine(side.entries, -1);
}

void TFInfopdo::CopySdoClick(QAbstractButton* button) {
    const PdoSide which = SideOfButton(button);
    const Side& side = SideOf(which);
    // Takes the fields as shown, edited or not, into the buffer of this side only; the other
    // side's buffer is untouched.
    copied_[static_cast<std::size_t>(which)] = {side.index->text().toStdString(),
                                                side.subindex->text().toStdString(),
                                                PoscompOfChoices(which)};
}

void TFInfopdo::PasteSdoClick(QAbstractButton* button) {
    const PdoSide which = SideOfButton(button);
    Side& side = SideOf(which);
    const TClSdo& copied = copied_[static_cast<std::size_t>(which)];
    // Only the fields change; model_ changes when New or Modify is pressed afterwards.
    side.index->setText(Q(copied.index));
    side.subindex->setText(Q(copied.subindex));
    // Before any Copy the buffer is empty and cannot be read as a number.
    const ByteChoices choices = UnpackByteChoices(copied.poscomp);
    SetChoice(side.low, choices.low);
    SetChoice(side.high, choices.high);
}

// Writes model_ with WriteStoredPdoDocument to the SdoPdo path through an AtomicFileWriter.
void TFInfopdo::BitBtn1Click() {
    // A text that is not an integer, or a PDO beyond 127 with entries, ends
    // here with its message; nothing is written and the window stays open.
    SaveAndAccept(
        Project.SdoPdoPath, [this](AtomicFileWriter& out) { WriteStoredPdoDocument(model_, out); },
        loadFailed_);
}

void TFInfopdo::Button1Click() {
    // Exports model_ as it stands in the window, edits not yet saved by OK included.
    RunCsvExport(sdopdo::kSheetName, StoredPdoCsvLines(model_));
}

void TFInfopdo::BitBtn4Click() {
    // Build comes first so that ClearEntryView has widgets when an import runs before the window
    // was ever shown.
    Build();
    // The PDO lists stay; the entry lists and fields are cleared. Into a copy,
    // so that a cancelled import leaves the window's model.
    StoredPdos imported = model_;
    RunSheetImport(
        this, StoredPdoImporter(imported),
        [&](const ProgressHooks*) {
            // The model is replaced only inside this callback; before it runs, the import works on
            // the copy alone.
            model_ = std::move(imported);
            for (PdoSide which : {PdoSide::A, PdoSide::B})
                ClearEntryView(which);
        },
        ProgressAfterMs);
}

} // namespace gw
