#include "ui/modal_window.h"

#include "ui/grid_keys.h"
#include "ui/guard.h"
#include "ui/look.h"

#include <QAbstractButton>
#include <QShortcut>
#include <QShowEvent>
#include <QTableView>

namespace gw {

int ModalWindow::ShowModal() {
    CentreOnScreen(this);
    return exec();
}

void ModalWindow::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    Guarded(this, [this] { FormShow(); });
    if (e->spontaneous())
        return;
    // After the load, which fills the tables; before the dialog hands the
    // focus to the widget it remembers.
    FocusStartControl();
    // A control the load made is shown only once the events of the show have
    // run; it can take the focus only then.
    if (QWidget* start = StartControl(); start && !start->isVisible())
        QMetaObject::invokeMethod(this, &ModalWindow::FocusStartControl, Qt::QueuedConnection);
}

void ModalWindow::FocusStartControl() {
    QWidget* start = StartControl();
    if (!start || !isVisible())
        return;
    if (auto* table = qobject_cast<QTableView*>(start)) {
        StartOnFirstEditableCell(table);
    } else if (auto* view = qobject_cast<QAbstractItemView*>(start);
               view && !view->currentIndex().isValid()) {
        // Taking the focus would make the first line current, and so show it,
        // where the load left none.
        view->setCurrentIndex(QModelIndex());
    }
    start->setFocus(Qt::OtherFocusReason);
}

void ModalWindow::SetOkButton(QAbstractButton* ok) {
    const QKeyCombination combinations[] = {
        Qt::ControlModifier | Qt::Key_Return, Qt::ControlModifier | Qt::Key_Enter,
        QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Enter)};
    for (const QKeyCombination keys : combinations) {
        auto* shortcut = new QShortcut(QKeySequence(keys), this);
        connect(shortcut, &QShortcut::activated, ok, [ok] {
            if (!ok->isEnabled() || !ok->isVisible())
                return;
            // Taking the focus closes an open cell editor, which keeps its text.
            ok->setFocus(Qt::ShortcutFocusReason);
            ok->click();
        });
    }
}

} // namespace gw
