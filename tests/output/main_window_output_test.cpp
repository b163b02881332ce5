// The GSD File and Update Device steps of the main window, driven through its
// buttons with scripted prompts.
#include "app/UBrinvaleFirmWare.h"
#include "app/project_globals.h"
#include "app/windows.h"
#include "output/bank_image.h"
#include "output/commissioning_report.h"
#include "output/gsd_file.h"
#include "project_fixture.h"
#include "support/scripted_prompts.h"
#include "support/temp_dir.h"
#include "ui/clickable_label.h"
#include "update/UBootSer.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>

#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>

// Readable failure output for the recorded texts.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace gw {
namespace {

using gwtest::PargenDocument;
using gwtest::ReceiveDocument;
using gwtest::Rows;
using gwtest::SendDocument;

// Each test gets a fresh set of windows created for a temporary executable folder, and a Pump
// project under it with pargen.xml, three receive frames of 8 bytes and two send frames of 4
// bytes; the windows are destroyed again at the end.
class MainWindowOutput : public ::testing::Test {
protected:
    // The comma operator runs CreateAllWindows on the temporary folder first and only then binds
    // window to the object FBrinvaleFirmWare points at; exe and prompts are declared before
    // window, so both already exist by then.
    MainWindowOutput() : window((CreateAllWindows(exe.Path()), *FBrinvaleFirmWare)) {
        project = exe / "PROJECTS/Pump";
        // The bin folder exists from the start; tests that need it missing remove it themselves.
        std::filesystem::create_directories(project + "/bin");
        Project.ProjectDir = project;
        Project.ProjectName = "/Pump";
        // SetProjectPaths is called after both fields are set; the Update Device tests that clear
        // ProjectDir call it again.
        SetProjectPaths(Project);
        gwtest::WriteFile(project + "/pargen.xml", PargenDocument("1"));
        gwtest::WriteFile(project + "/sdo.xml", ReceiveDocument(Rows(3, 8)));
        // Rows numbers the identifiers from 256, so both lists use 256 and 257; the commissioning
        // report would list that as a finding, yet the image is still built from these documents.
        gwtest::WriteFile(project + "/pdo.xml", SendDocument(Rows(2, 4)));
    }

    // The destructor body runs before the members are destroyed, so the windows go before the
    // prompts recorder and the temporary folder.
    ~MainWindowOutput() override { DestroyAllWindows(); }

    // The file Update Device writes, and that the failure tests expect to stay untouched.
    std::string Bank() const { return project + "/bin/bank.bin"; }

    gwtest::TempDir exe;
    // Records each message, error and file dialog the code shows, and answers file dialogs as a
    // test scripts them.
    gwtest::ScriptedPrompts prompts;
    TFBrinvaleFirmWare& window;
    std::string project;
};

// A zero-delay timer fires only once an event loop runs; during click() that is the wizard's own
// loop, so the callback sees the wizard visible, reads the image as it is at that moment and
// closes the wizard through LbButton3Click.
TEST_F(MainWindowOutput, UpdateDeviceWritesTheImageThenOpensTheWizard) {
    std::string imageWhenShown;
    QTimer::singleShot(0, [&] {
        if (FBootSer->isVisible())
            imageWhenShown = gwtest::ReadFile(Bank());
        FBootSer->LbButton3Click();
    });
    window.CreateBin->click();
    // A successful build shows no message, error or dialog.
    EXPECT_TRUE(prompts.All().empty());
    // The file read while the wizard was shown already holds the whole image, so the image is
    // written before the wizard opens.
    EXPECT_EQ(imageWhenShown, BuildBankImage(project).Bytes);
    EXPECT_FALSE(FBootSer->isVisible());
}

TEST_F(MainWindowOutput, UpdateDeviceWithoutAProjectDoesNothing) {
    // With ProjectDir empty and the paths recomputed, the click shows a plain message rather than
    // an error and writes no image.
    Project.ProjectDir.clear();
    SetProjectPaths(Project);
    window.CreateBin->click();
    EXPECT_EQ(prompts.Messages(), QStringList{"Project not valid"});
    EXPECT_TRUE(prompts.Errors().empty());
    EXPECT_FALSE(std::filesystem::exists(Bank()));
}

// The cases run in order on the same project, so the third still has the oversized sdo.xml of the
// second; only the pdo.xml row error is expected, so that is what gets reported when both
// documents are wrong.
TEST_F(MainWindowOutput, AFailedBuildLeavesThePreviousImage) {
    const struct {
        const char* what;
        std::string file, text;
        QString error;
    } cases[] = {
        {"bad number", "sdo.xml", ReceiveDocument({gwtest::Row{.CobId = "18x"}}),
         "'18x' is not a valid integer value"},
        {"too large", "sdo.xml", ReceiveDocument(Rows(12500, 8)),
         "The configuration image would be 100040 bytes, more than the 100001 bytes the "
         "gateway can hold"},
        {"frame length the editors refuse", "pdo.xml",
         SendDocument({gwtest::Row{}, gwtest::Row{.Dimension = "9"}}),
         "pdo.xml: Error row 2!! CANOpen Dimension must be between 1 and 8. "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        prompts.Clear();
        // A marker text in the bank file, so any write, even a partial one, would change it.
        gwtest::WriteFile(Bank(), "previous image");
        gwtest::WriteFile(project + "/" + c.file, c.text);
        window.CreateBin->click();
        // Exactly one error per case, with its text as given.
        EXPECT_EQ(prompts.Errors(), QStringList{c.error});
        EXPECT_EQ(gwtest::ReadFile(Bank()), "previous image");
    }
}

// The three cases run in order and each prepares on top of the last: bin removed, then bin
// replaced by a plain file, then the whole project removed. Only a missing bin is created; a file
// in its place and a missing project folder give the operating system's reason, and the project
// folder is not created either.
TEST_F(MainWindowOutput, AMissingBinFolderIsMadeAndOnlyAFailureToMakeItIsReported) {
    namespace fs = std::filesystem;
    const struct {
        const char* what;
        std::function<void()> prepare;
        QString error; // empty: written, and the wizard opens
    } cases[] = {
        {"no bin folder", [&] { fs::remove_all(project + "/bin"); }, ""},
        {"a file named bin",
         [&] {
             fs::remove_all(project + "/bin");
             gwtest::WriteFile(project + "/bin", "x");
         },
         QString::fromStdString("Cannot write file '" + Bank() + "': Not a directory")},
        {"no project folder", [&] { fs::remove_all(project); },
         QString::fromStdString("Cannot write file '" + Bank() + "': No such file or directory")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        prompts.Clear();
        c.prepare();
        bool wizardShown = false;
        // When the wizard opens, its event loop runs this callback and closes it; when it does
        // not, nothing runs a loop inside click().
        QTimer::singleShot(0, [&] {
            wizardShown = FBootSer->isVisible();
            if (wizardShown)
                FBootSer->LbButton3Click();
        });
        window.CreateBin->click();
        // Runs the pending timer in the failure cases, so wizardShown settles as false and the
        // callback cannot fire later, inside the next case.
        QApplication::processEvents();
        EXPECT_EQ(prompts.Errors(), c.error.isEmpty() ? QStringList{} : QStringList{c.error});
        EXPECT_EQ(wizardShown, c.error.isEmpty());
        if (c.error.isEmpty()) {
            EXPECT_EQ(gwtest::ReadFile(Bank()), BuildBankImage(project).Bytes);
        }
    }
    // The failed write in the last case did not bring the removed project folder back.
    EXPECT_FALSE(fs::exists(project));
}

// The GSD button opens a save dialog that starts in the project folder with the .gsd filter, and
// writes to the chosen name the same text GsdText gives for the project's counts.
TEST_F(MainWindowOutput, GsdFileAsksForANameInTheProjectFolder) {
    const std::string target = project + "/HD40931.gsd";
    prompts.AnswerFile(QString::fromStdString(target));
    window.btn_Gds->click();
    // The save dialog is the only prompt.
    ASSERT_EQ(prompts.All().size(), 1u);
    const gwtest::Shown& dialog = prompts.All()[0];
    EXPECT_EQ(dialog.kind, gwtest::Shown::SaveFile);
    EXPECT_EQ(dialog.folder, QString::fromStdString(project));
    EXPECT_EQ(dialog.filter, "Generic Station Description (*.gsd)|*.gsd");
    EXPECT_EQ(dialog.extra, "gsd");
    EXPECT_EQ(gwtest::ReadFile(target), GsdText(ComputeGsdCounts(project)));
}

// A cancelled dialog writes and reports nothing; a chosen name with a broken pdo.xml gives one
// error and leaves no file at that name.
TEST_F(MainWindowOutput, GsdFileCancelledOrFailedWritesNothing) {
    prompts.CancelFile();
    window.btn_Gds->click();
    EXPECT_TRUE(prompts.Errors().empty());

    gwtest::WriteFile(project + "/pdo.xml", SendDocument({gwtest::Row{.Dimension = std::nullopt}}));
    prompts.AnswerFile(QString::fromStdString(project + "/HD40931.gsd"));
    window.btn_Gds->click();
    ASSERT_EQ(prompts.Errors().size(), 1);
    EXPECT_TRUE(prompts.Errors()[0].endsWith("pdo.xml' has no attribute 'Dimension'"));
    EXPECT_FALSE(std::filesystem::exists(project + "/HD40931.gsd"));
}

// Only ProjectDir is cleared here, without SetProjectPaths, and that is enough for the check; the
// message is the only prompt, so no save dialog opens.
TEST_F(MainWindowOutput, GsdFileWithoutAProjectSaysSo) {
    Project.ProjectDir.clear();
    window.btn_Gds->click();
    EXPECT_EQ(prompts.Messages(), QStringList{"Project not valid"});
    ASSERT_EQ(prompts.All().size(), 1u);
}

// The background's context menu, driven as a user does: a right click away
// from the buttons, then the menu entry chosen with the keys.
TEST_F(MainWindowOutput, BackgroundMenuWritesTheReportAndShowsIt) {
    // A project from version control has no empty bin folder.
    std::filesystem::remove_all(project + "/bin");
    std::vector<QUrl> shown;
    // The opener is replaced by a recorder that reports success, so nothing is launched and no
    // message about a missing program follows.
    InstallDesktopOpener([&](const QUrl& url) {
        shown.push_back(url);
        return true;
    });
    window.show();
    // The click below goes to the window's native handle, which has to be exposed first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QStringList offered;
    // The context menu runs its own loop, in which this timer fires; it records the entries, moves
    // to the first with Down and takes it with Return. Without a popup it returns at once, and the
    // checks on offered and on the file fail.
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (const QAction* a : menu->actions())
            offered << a->text();
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    // The point is in the native window's own coordinates.
    QTest::mouseClick(window.windowHandle(), Qt::RightButton, {}, QPoint(450, 110));
    // An empty function removes the recorder, which captures shown by reference, before the test
    // ends.
    InstallDesktopOpener({});
    window.hide();

    // The menu offers exactly one entry, its name ending in a single ellipsis character.
    EXPECT_EQ(offered, QStringList{QString::fromUtf8("Commissioning report\u2026")});
    const std::string file = project + "/bin/report.html";
    StringSink expected;
    // The expected text comes from the same two calls on the same project, so the menu adds
    // nothing of its own to the file.
    WriteReportHtml(BuildCommissioningReport(project), expected);
    EXPECT_EQ(gwtest::ReadFile(file), expected.Text());
    // The opener gets the file's local URL once; since bin was removed at the start, writing the
    // report recreated it.
    EXPECT_EQ(shown, std::vector<QUrl>{QUrl::fromLocalFile(QString::fromStdString(file))});
    EXPECT_TRUE(prompts.All().empty());
}

TEST_F(MainWindowOutput, ReportWithoutAProjectOrABrowser) {
    std::vector<QUrl> shown;
    bool opens = false;
    // The recorder answers with opens, which stays false here, so the first trigger falls back to
    // a message naming the path.
    InstallDesktopOpener([&](const QUrl& url) {
        shown.push_back(url);
        return opens;
    });
    const std::string file = project + "/bin/report.html";

    // No browser: the user learns where the report is.
    window.ReportAction->trigger();
    // The file is written even though no program shows it.
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(prompts.Messages(),
              QStringList{QString::fromStdString("The commissioning report was written to " + file +
                                                 ", but no program was found to show it.")});

    // A bin that cannot be a folder: the write fails with its reason, nothing
    // is shown.
    prompts.Clear();
    shown.clear();
    // A plain file named bin blocks the folder, unlike a missing bin, which writing the report
    // creates.
    std::filesystem::remove_all(project + "/bin");
    gwtest::WriteFile(project + "/bin", "not a folder");
    window.ReportAction->trigger();
    ASSERT_EQ(prompts.Errors().size(), 1);
    EXPECT_TRUE(
        prompts.Errors()[0].startsWith(QString::fromStdString("Cannot write file '" + file)));
    // A failed write never reaches the opener.
    EXPECT_TRUE(shown.empty());

    // No project: nothing is written anywhere.
    prompts.Clear();
    // Unlike the Update Device test, SetProjectPaths is not called again.
    Project.ProjectDir.clear();
    window.ReportAction->trigger();
    EXPECT_EQ(prompts.Messages(), QStringList{"Project not valid"});
    EXPECT_TRUE(shown.empty());
    // Removes the recorder before shown and opens go out of scope.
    InstallDesktopOpener({});
}

#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
// The desktop's own opener: xdg-open starts whatever the desktop has for the
// file, and only its exit status says that it found nothing. A stand-in on the
// PATH records what it was given and ends as xdg-open does.
TEST_F(MainWindowOutput, ReportIsShownThroughXdgOpenOrItsPathIsTold) {
    // A temporary folder placed first on PATH makes the script below the xdg-open the code finds.
    gwtest::TempDir bin;
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QByteArray::fromStdString(bin.Path()) + ":" + path);
    const std::string file = project + "/bin/report.html";
    // Exit status 0 shows nothing; 3 and 4 both lead to the message with the file's path.
    const struct {
        int exitStatus;
        QStringList messages;
    } cases[] = {
        {0, {}},
        // "no method available": no browser could be started.
        {3,
         {QString::fromStdString("The commissioning report was written to " + file +
                                 ", but no program was found to show it.")}},
        {4,
         {QString::fromStdString("The commissioning report was written to " + file +
                                 ", but no program was found to show it.")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.exitStatus);
        prompts.Clear();
        // Removing the marker lets the wait below see this run's script, not the last one's.
        std::filesystem::remove(bin / "opened");
        // The script writes all its arguments, without a line break, to the marker file and exits
        // with the case's status.
        gwtest::WriteFile(bin / "xdg-open", "#!/bin/sh\nprintf '%s' \"$*\" > '" + bin / "opened" +
                                                "'\nexit " + std::to_string(c.exitStatus) + "\n");
        // owner_all includes the execute bit the shell needs to run the script.
        std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
        window.ReportAction->trigger();
        // The script runs as a separate process, so its marker appears later; qWaitFor keeps the
        // event loop running while it waits.
        EXPECT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(bin / "opened"); }));
        // Its end arrives through the event loop.
        if (c.messages.isEmpty())
            QTest::qWait(300);
        else
            EXPECT_TRUE(QTest::qWaitFor([&] { return !prompts.All().empty(); }));
        // The script was given the plain file path, not a file URL.
        EXPECT_EQ(gwtest::ReadFile(bin / "opened"), file);
        EXPECT_EQ(prompts.Messages(), c.messages);
    }
    // PATH is put back for the tests that follow.
    qputenv("PATH", path);
}
#endif

} // namespace
} // namespace gw
