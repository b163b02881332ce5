// Every table editor, shown again and again as users reopen it, starts with
// the keyboard in its table: typing goes there at once, without a click, and
// Return never presses the button that had the focus when the window closed.
#include "bridge/UInfoPdo.h"
#include "bridge/USdo.h"
#include "bridge/UWemcy.h"
#include "bridge/Uemcy.h"
#include "bridge/Updo.h"
#include "gateway/USetPdo.h"
#include "gateway/USetVar.h"

#include "../gateway/gateway_window_fixture.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include <functional>
#include <string>

namespace {

using gwtest::WriteFile;

// Where the keyboard is: the focused widget and, in a table, its current cell.
std::string Focus() {
    QWidget* f = QApplication::focusWidget();
    if (!f)
        return "nothing";
    std::string where = f->objectName().toStdString();
    if (const auto* view = qobject_cast<QAbstractItemView*>(f)) {
        const QModelIndex at = view->currentIndex();
        where += " at " + std::to_string(at.row()) + "," + std::to_string(at.column());
    }
    return where;
}

QString CellText(QTableWidget* grid, int row, int column) {
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text() : QString();
}

struct Editor {
    const char* name;
    std::function<gw::ModalWindow*()> window;
    std::function<QAbstractButton*()> cancel;
    std::function<void(const gwtest::TempDir&)> documents;
    // The table the keyboard must start in, and the place its focus starts:
    // "sga at 0,1".
    std::function<QAbstractItemView*()> table;
    std::string startsAt;
    // Typed on every showing, then Return; what it must have done.
    const char* typed;
    std::function<QString()> result;
    QString expected;
};

// The frame editors and the bridge grids: the typed text lands in the first
// cell the user may change, and Return commits it.
Editor FrameEditor(const char* name, std::function<gw::FrameEditorWindow*()> window,
                   std::function<QAbstractButton*()> cancel) {
    return {name,
            window,
            cancel,
            [](const gwtest::TempDir&) {},
            [window] { return window()->sga; },
            "sga at 0,1",
            "$181",
            [window] { return CellText(window()->sga, 0, 1); },
            "$181"};
}

class EditorFocus : public gwtest::GatewayWindowTest {
protected:
    static void Activate(QWidget* w) {
        // The offscreen platform does not hand the activation back to a window
        // shown again; tell the application, as a window manager would.
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
        QApplication::setActiveWindow(w);
        QT_WARNING_POP
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    }
    // Keys go where the user's keys go: to the focused widget (a cell's editor
    // once typing has opened one).
    static void Type(const char* text) {
        for (const char* c = text; *c; ++c)
            QTest::keyClicks(QApplication::focusWidget(), QString(QChar(*c)));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
};

TEST_F(EditorFocus, EveryShowingOfEveryTableEditorStartsInItsTable) {
    const Editor editors[] = {
        FrameEditor(
            "Receive Frames", [] { return gw::FSetVar; }, [] { return gw::FSetVar->bitbtn2; }),
        FrameEditor(
            "Send Frames", [] { return gw::FSetPdo; }, [] { return gw::FSetPdo->LbButton3; }),
        {"SDO access", [] { return gw::Fsdo; }, [] { return gw::Fsdo->bitbtn2; },
         [](const gwtest::TempDir&) {}, [] { return gw::Fsdo->sga; }, "sga at 0,1", "$181",
         [] { return CellText(gw::Fsdo->sga, 0, 1); }, "$181"},
        {"PDO translation", [] { return gw::Fpdo; }, [] { return gw::Fpdo->bitbtn2; },
         [](const gwtest::TempDir&) {}, [] { return gw::Fpdo->sga; }, "sga at 0,1", "$181",
         [] { return CellText(gw::Fpdo->sga, 0, 1); }, "$181"},
        // The other editors' table is a list or a tree: typing finds a line,
        // which then shows what it holds.
        {"stored PDOs", [] { return gw::FInfopdo; }, [] { return gw::FInfopdo->bitbtn2; },
         [](const gwtest::TempDir& dir) {
             WriteFile(dir / "rpdodef.xml", "<rpdodef><row cobid='0x181' en_bypass='1'/>"
                                            "<row cobid='0x182' en_bypass='1'/></rpdodef>");
         },
         [] { return gw::FInfopdo->LBPdoA; }, "LBPdoA at -1,-1", "0x182",
         [] {
             const QListWidgetItem* pdo = gw::FInfopdo->LBPdoA->currentItem();
             return pdo ? pdo->text() : QString();
         },
         "0x182"},
        {"EMCY translation", [] { return gw::Femcy; }, [] { return gw::Femcy->bitbtn2; },
         [](const gwtest::TempDir& dir) {
             WriteFile(dir / "emcydef.xml", "<emcydef><row id_dev='1' bypass_set='0'/>"
                                            "<row id_dev='22' bypass_set='0'/></emcydef>");
         },
         [] { return gw::Femcy->LBCanA; }, "LBCanA at 0,0", "22",
         [] { return gw::Femcy->Eid_devA->text(); }, "22"},
        {"EMCY words", [] { return gw::FWemcy; }, [] { return gw::FWemcy->bitbtn2; },
         [](const gwtest::TempDir& dir) {
             WriteFile(dir / "emcyword.xml",
                       "<emcyword><row index_addrm='0x1001' subindex='1' extdata='0' devid='5'/>"
                       "<row index_addrm='0x2002' subindex='2' extdata='0' devid='6'/>"
                       "</emcyword>");
         },
         [] { return gw::FWemcy->TWCanA; }, "TWCanA at -1,-1", "W1",
         [] { return gw::FWemcy->Eindex_addrmA->text(); }, "0x2002"},
    };
    for (const Editor& e : editors) {
        SCOPED_TRACE(e.name);
        e.documents(dir);
        gw::ModalWindow* w = e.window();
        for (int showing = 1; showing <= 3; ++showing) {
            SCOPED_TRACE("showing " + std::to_string(showing));
            w->setResult(0);
            w->show();
            Activate(w);
            EXPECT_EQ(QApplication::focusWidget(), e.table());
            EXPECT_EQ(Focus(), e.startsAt);
            // A list takes what is typed within a moment as one search.
            if (!qobject_cast<QTableView*>(e.table()))
                QTest::qWait(QApplication::keyboardInputInterval() + 100);
            Type(e.typed);
            EXPECT_EQ(e.result(), e.expected);
            EXPECT_TRUE(w->isVisible()) << "Return closed the window";
            EXPECT_EQ(w->result(), 0);
            // Where the user leaves the keyboard must not matter: on Cancel,
            // clicked, and once on another line of the table first.
            if (showing == 2)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            QTest::mouseClick(e.cancel(), Qt::LeftButton);
            EXPECT_FALSE(w->isVisible());
        }
    }
}

// A bridge editor left on its second tab opens there again, with the keyboard
// in that tab's table.
TEST_F(EditorFocus, ABridgeEditorStartsInTheTableOfTheTabInView) {
    gw::Fsdo->show();
    Activate(gw::Fsdo);
    gw::Fsdo->PageControl1->setCurrentIndex(1);
    QTest::mouseClick(gw::Fsdo->bitbtn2, Qt::LeftButton);
    gw::Fsdo->show();
    Activate(gw::Fsdo);
    EXPECT_EQ(Focus(), "sgb at 0,1");
    Type("7");
    EXPECT_EQ(CellText(gw::Fsdo->sgb, 0, 1), "7");
    gw::Fsdo->PageControl1->setCurrentIndex(0);
    gw::Fsdo->hide();
}

} // namespace
