/*
 * Tests the help window and the string picker, both of which reread their file on each FormShow.
 * The help window reads help2.dat from Project.ShareDir and shows it as markup, plain text or
 * formatted RTF. The picker reads the XML at StringsFilePath into a fixed 1000-row grid and keeps
 * the chosen row in SelectedStringIndex across showings. These globals are shared state, so each
 * test sets them before showing. ScriptedPrompts records the message boxes, so a test can expect
 * none or their exact texts.
 */
#include "app/project_globals.h"
#include "extras/SELstringhe.h"
#include "extras/Uhelp.h"
#include "support/scripted_prompts.h"
#include "support/temp_dir.h"

#include <QLabel>
#include <QTableWidget>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <filesystem>

#include <gtest/gtest.h>

using namespace gw;
using gwtest::ScriptedPrompts;
using gwtest::TempDir;

namespace {

TEST(HelpWindow, ShowsTheHelpFile) {
    TempDir exe;
    ScriptedPrompts prompts;
    Project.ShareDir = exe.Path();
    // The markup is parsed, so the h2 and the p become two plain-text lines, "Steps\nOne".
    gwtest::WriteFile(exe / "help2.dat", "<html><body><h2>Steps</h2><p>One</p></body></html>");
    TFHelp help;
    help.FormShow();
    EXPECT_EQ(help.RichEdit1->toPlainText(), "Steps\nOne");
    EXPECT_TRUE(prompts.All().empty());

    // The same window rereads the file on its next show; text that is not markup keeps its < and &
    // as written.
    gwtest::WriteFile(exe / "help2.dat", "plain <text> & more");
    help.FormShow();
    EXPECT_EQ(help.RichEdit1->toPlainText(), "plain <text> & more");
}

// The help file as a word processor writes it: shown formatted, never as code.
TEST(HelpWindow, ShowsAnRtfHelpFileFormatted) {
    TempDir exe;
    ScriptedPrompts prompts;
    Project.ShareDir = exe.Path();
    gwtest::WriteFile(exe / "help2.dat",
                      "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Verdana;}}{\\colortbl;\\red0\\green0"
                      "\\blue0;}\r\n\\f0\\fs28 \\b Steps\\b0\\par\r\n"
                      "\\fs16 Press \\i Receive Frames\\i0 , then \\ul OK\\ulnone .\\par\r\n"
                      "Gr\\'fc\\u223?e}");
    TFHelp help;
    help.FormShow();
    EXPECT_TRUE(prompts.All().empty());
    QTextDocument* doc = help.RichEdit1->document();
    EXPECT_EQ(help.RichEdit1->toPlainText().toStdString(),
              "Steps\nPress Receive Frames, then OK.\nGr\u00FC\u00DFe");
    // QTextDocument::find selects the match, and charFormat gives the format of the character just
    // before the cursor, here the last letter of the word.
    const auto formatAt = [&](const QString& word) {
        QTextCursor c = doc->find(word);
        EXPECT_FALSE(c.isNull()) << word.toStdString();
        return c.charFormat();
    };
    EXPECT_EQ(formatAt("Steps").fontWeight(), QFont::Bold);
    EXPECT_EQ(formatAt("Steps").fontPointSize(), 14);
    EXPECT_NE(formatAt("Press").fontWeight(), QFont::Bold);
    EXPECT_EQ(formatAt("Press").fontPointSize(), 8);
    EXPECT_TRUE(formatAt("Receive").fontItalic());
    EXPECT_FALSE(formatAt("then").fontItalic());
    EXPECT_TRUE(formatAt("OK").fontUnderline());
    // Two \par plus the text after the last one make three blocks.
    EXPECT_EQ(doc->blockCount(), 3);
}

TEST(HelpWindow, MissingFileEmptiesTheWindow) {
    TempDir exe;
    ScriptedPrompts prompts;
    Project.ShareDir = exe.Path();
    gwtest::WriteFile(exe / "help2.dat", "old text");
    TFHelp help;
    help.FormShow();
    // Removing the file after a successful show checks that the old text is cleared, not just that
    // a new window starts empty.
    std::filesystem::remove(exe / "help2.dat");
    help.FormShow();
    EXPECT_EQ(help.RichEdit1->toPlainText(), "");
    EXPECT_EQ(prompts.Messages(), QStringList{"Impossible to read file Help"});
}

TEST(StringPicker, FillsFromTheStringsFileAndRemembersTheSelection) {
    TempDir dir;
    ScriptedPrompts prompts;
    // The <t> element still takes index 1, so entries are numbered by position among the root's
    // children whatever their tag.
    gwtest::WriteFile(dir / "strings.xml", "<strings><s>zero</s><t>one</t><s>two</s></strings>");
    StringsFilePath = dir / "strings.xml";
    SelectedStringIndex = 0;
    TFSELstringhe picker;
    picker.resize(496, 351);
    picker.FormShow();
    EXPECT_TRUE(prompts.All().empty());
    // The grid always has 1000 rows; rows past the file's entries keep an empty string column
    // while the index column still counts from 0.
    ASSERT_EQ(picker.sg->rowCount(), 1000);
    EXPECT_EQ(picker.sg->horizontalHeaderItem(0)->text(), "Index");
    EXPECT_EQ(picker.sg->horizontalHeaderItem(1)->text(), "String");
    EXPECT_EQ(picker.sg->item(2, 0)->text(), "2");
    EXPECT_EQ(picker.sg->item(999, 0)->text(), "999");
    EXPECT_EQ(picker.sg->item(0, 1)->text(), "zero");
    EXPECT_EQ(picker.sg->item(1, 1)->text(), "one");
    EXPECT_EQ(picker.sg->item(2, 1)->text(), "two");
    EXPECT_EQ(picker.sg->item(3, 1)->text(), "");

    // Choosing a cell updates SelectedStringIndex and the label at once, with no further show.
    picker.sg->setCurrentCell(5, 1);
    EXPECT_EQ(SelectedStringIndex, 5);
    EXPECT_EQ(picker.Label1->text(), "Sel str: 5");

    // The next show starts on that row.
    picker.FormShow();
    EXPECT_EQ(picker.sg->currentRow(), 5);
    EXPECT_EQ(picker.Label1->text(), "Sel str: 5");
}

// Shown as users open it, again and again, and widened.
TEST(StringPicker, ColumnsFitTheGridOnEveryShow) {
    TempDir dir;
    ScriptedPrompts prompts;
    gwtest::WriteFile(dir / "strings.xml",
                      "<strings><s>Pump running</s><s>Valve open</s><s>Level low</s></strings>");
    StringsFilePath = dir / "strings.xml";
    SelectedStringIndex = 1;
    TFSELstringhe picker;
    // Both showings must give the same widths, so the columns are fitted on every show, not only
    // the first; the string column gets the grid width less 40 and 30 more, e.g. 496 - 40 - 30 =
    // 426.
    for (int showing = 1; showing <= 2; ++showing) {
        SCOPED_TRACE(showing);
        picker.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
        EXPECT_EQ(picker.sg->width(), 496);
        EXPECT_EQ(picker.sg->columnWidth(0), 40);
        EXPECT_EQ(picker.sg->columnWidth(1), 426);
        picker.hide();
    }
    picker.show();
    // A resize while shown refits the columns without another show: 600 - 40 - 30 = 530.
    picker.resize(600, 351);
    EXPECT_EQ(picker.sg->columnWidth(0), 40);
    EXPECT_EQ(picker.sg->columnWidth(1), 530);
    picker.hide();
    EXPECT_TRUE(prompts.All().empty());
}

TEST(StringPicker, MissingOrBrokenFileIsReported) {
    TempDir dir;
    ScriptedPrompts prompts;
    TFSELstringhe picker;
    // An empty path reports "not found" and the unclosed <s> reports a read error, in that order;
    // after the failure the string column stays empty.
    StringsFilePath.clear();
    picker.FormShow();
    gwtest::WriteFile(dir / "bad.xml", "<strings><s>zero</strings>");
    StringsFilePath = dir / "bad.xml";
    picker.FormShow();
    EXPECT_EQ(prompts.Messages(),
              (QStringList{"File strings XML not found", "Error in reading file XML"}));
    EXPECT_EQ(picker.sg->item(0, 1)->text(), "");
}

} // namespace
