#include "ui/clickable_label.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QMouseEvent>
#include <QProcess>
#include <QStandardPaths>

namespace gw {

ClickableLabel::ClickableLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setCursor(Qt::PointingHandCursor);
}

void ClickableLabel::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        emit clicked();
    QLabel::mouseReleaseEvent(e);
}

namespace {

DesktopOpener& Opener() {
    static DesktopOpener opener;
    return opener;
}

bool Open(const QUrl& url) {
    return Opener() ? Opener()(url) : QDesktopServices::openUrl(url);
}

} // namespace

void OpenExternal(const QString& url) {
    Open(QUrl(url));
}

void OpenLocalFile(const QString& path, QObject* context, std::function<void()> failed) {
    const QUrl url = QUrl::fromLocalFile(path);
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // The desktop services report xdg-open started, not what came of it: its
    // exit status tells whether a program took the file.
    const QString xdgOpen = QStandardPaths::findExecutable("xdg-open");
    if (!Opener() && !xdgOpen.isEmpty()) {
        // Without a parent: a browser that xdg-open runs in the foreground
        // outlives the program, which never waits for it.
        auto* opener = new QProcess;
        opener->setProgram(xdgOpen);
        // Absolute, so that no path is taken for an option.
        opener->setArguments({QFileInfo(path).absoluteFilePath()});
        opener->setStandardOutputFile(QProcess::nullDevice());
        opener->setStandardErrorFile(QProcess::nullDevice());
        QObject::connect(opener, &QProcess::finished, context,
                         [opener, failed](int code, QProcess::ExitStatus status) {
                             opener->deleteLater();
                             if (status != QProcess::NormalExit || code != 0)
                                 failed();
                         });
        QObject::connect(opener, &QProcess::errorOccurred, context,
                         [opener, failed](QProcess::ProcessError error) {
                             if (error != QProcess::FailedToStart)
                                 return;
                             opener->deleteLater();
                             failed();
                         });
        opener->start();
        return;
    }
#endif
    if (!Open(url))
        failed();
}

void InstallDesktopOpener(DesktopOpener opener) {
    Opener() = std::move(opener);
}

} // namespace gw
