/*
 * A read-only help window that loads the help file from the project's share folder each time it is
 * shown. The file is shown as HTML converted from RTF, as HTML, or as plain text, whichever its
 * content looks like.
 */
#include "extras/Uhelp.h"

#include "app/project_globals.h"
#include "common/file_io.h"
#include "extras/rtf_html.h"
#include "ui/guard.h"
#include "ui/look.h"
#include "ui/prompts.h"

#include <QTextEdit>
#include <QVBoxLayout>

namespace gw {

TFHelp* FHelp = nullptr;

std::string HelpFilePath(const std::string& shareDir) {
    // The name follows ProductVariant: variant 2 gives "help2.dat" in shareDir.
    return JoinPath(shareDir, "help" + std::to_string(ProductVariant) + ".dat");
}

TFHelp::TFHelp(QWidget* parent) : ModalWindow(parent) {
    setObjectName("FHelp");
    setWindowTitle("Help");
    resize(492, 397);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    RichEdit1 = new QTextEdit(this);
    RichEdit1->setObjectName("RichEdit1");
    RichEdit1->setReadOnly(true);
    RichEdit1->setFrameShape(QFrame::NoFrame);
    RichEdit1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RichEdit1->setFont(HouseFont());
    QPalette p = RichEdit1->palette();
    p.setColor(QPalette::Base, kBackground);
    p.setColor(QPalette::Text, kText);
    RichEdit1->setPalette(p);
    layout->addWidget(RichEdit1);
}

void TFHelp::FormShow() {
    std::string text;
    try {
        text = ReadWholeFile(HelpFilePath(Project.ShareDir));
    } catch (const std::exception&) {
        // The text from an earlier show is cleared, so a failed read never leaves old help on
        // view.
        RichEdit1->clear();
        CurrentPrompts().Message(this, kMsgHelpUnreadable);
        return;
    }
    // RTF is checked first; Qt's rich-text guess looks for tags and would show RTF as raw text.
    // Any other file is decoded as UTF-8.
    if (IsRtf(text)) {
        RichEdit1->setHtml(QString::fromStdString(RtfToHtml(text)));
        return;
    }
    const QString t = QString::fromUtf8(text);
    if (Qt::mightBeRichText(t))
        RichEdit1->setHtml(t);
    else
        RichEdit1->setPlainText(t);
}

} // namespace gw
