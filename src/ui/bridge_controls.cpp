/*
 * Helpers the fixed-layout bridge editors share: placing a button, building the tab notebook,
 * picking the control of the visible tab, and telling the user how a document load went.
 */
#include "ui/bridge_controls.h"

#include "ui/controls.h"
#include "ui/prompts.h"

#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace gw {

QPushButton* PlaceButton(QWidget* parent, const char* name, const char* caption, int x, int y,
                         int w, int h) {
    QPushButton* b = MakeButton(parent, name, caption, x, y, w, h);
    // With auto-default off, Enter in an edit field does not press this button.
    b->setAutoDefault(false);
    return b;
}

QTabWidget* ContentTabs(QWidget* content) {
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(6, 6, 6, 0);
    auto* tabs = new QTabWidget(content);
    tabs->setObjectName("PageControl1");
    layout->addWidget(tabs);
    return tabs;
}

QWidget* ControlOfTabInView(const QTabWidget* tabs, std::initializer_list<QWidget*> perTab) {
    // Null tabs give -1. Tab 0, a negative index, or an index past the list all fall back to the
    // first control.
    const int tab = tabs ? tabs->currentIndex() : -1;
    if (tab > 0 && tab < static_cast<int>(perTab.size()))
        return perTab.begin()[tab];
    return perTab.size() > 0 ? *perTab.begin() : nullptr;
}

bool ShowLoadNotice(QWidget* parent, const BridgeLoad& load, const char* notFound,
                    const char* readError) {
    // A missing file shows only notFound, but the result still reports whether there was a read
    // error.
    if (!load.fileFound)
        CurrentPrompts().Message(parent, notFound);
    else if (load.error)
        CurrentPrompts().Message(parent, readError);
    return load.error.has_value();
}

} // namespace gw
