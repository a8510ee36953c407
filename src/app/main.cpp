// Tavrix: argument handling, the single-copy check, the log, and the event loop around one App.
#include "app.h"
#include "single_instance.h"
#include "tx_delegate.h"
#include "wire_studio.h"

#include "model/app_folders.h"
#include "model/error_log.h"
#include "model/problem_report.h"
#include "platform/media/media_cpu_level.h"
#include "platform/sys/defaults.h"
#include "ui/window/main_window.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QMessageBox>

namespace {

// How long a new start waits, without a window, for the copy that is quitting to end; a small
// project's last autosave is written by then. After it the message below shows until it ends.
constexpr int quietWaitMs = 2000;

// Shows that the last copy is still saving until it has ended (true), or until the user quits
// (false). Files handed over by copies started meanwhile are added to `files`.
bool waitForTheLastCopy(tx::SingleInstance& single, QList<QUrl>& files)
{
    QMessageBox box(QMessageBox::Information, QStringLiteral("Tavrix"),
        QStringLiteral("Tavrix is still saving your work from the last time it was open."),
        QMessageBox::NoButton);
    box.setInformativeText(QStringLiteral("It opens as soon as that is done."));
    box.addButton(QStringLiteral("Quit"), QMessageBox::RejectRole);
    QEventLoop loop;
    bool ended = false;
    QObject::connect(&single, &tx::SingleInstance::quittingCopyEnded, &loop, [&] {
        ended = true;
        loop.quit();
    });
    QObject::connect(&box, &QDialog::finished, &loop, &QEventLoop::quit);
    QObject::connect(&single, &tx::SingleInstance::openRequested, &box,
        [&files](const QList<QUrl>& urls) { files.append(urls); });
    QObject::connect(&single, &tx::SingleInstance::activateRequested, &box, [&box] {
        box.raise();
        box.activateWindow();
    });
    box.show();
    loop.exec();
    return ended;
}

// Studio mode places its module windows itself, which Wayland does not let a client do.
void preferX11()
{
    const std::optional<QByteArray> platform = tx::studioPlatform(qgetenv("QT_QPA_PLATFORM"),
        qgetenv("WAYLAND_DISPLAY"), qgetenv("XDG_SESSION_TYPE"), qgetenv("DISPLAY"));
    if (platform)
        qputenv("QT_QPA_PLATFORM", *platform);
}

} // namespace

int main(int argc, char** argv)
{
    preferX11();
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tavrix"));
    QApplication::setApplicationVersion(QStringLiteral(TAVRIX_VERSION));
    QApplication::setDesktopFileName(tx::SingleInstance::applicationId);

    // Files named on the command line (the desktop passes them as %F).
    QList<QUrl> files;
    for (const QString& arg : application.arguments().mid(1))
        if (!arg.startsWith(QLatin1Char('-')))
            files.append(QUrl::fromLocalFile(QFileInfo(arg).absoluteFilePath()));

    // One copy per support folder: a second copy hands its files to the first and quits before it
    // touches the session, the log or the settings. Never deleted: the names it holds are closed by
    // the system as the process ends, after all it does on its way out, so that a new copy waiting
    // for this one starts only then.
    tx::SingleInstance& single = *new tx::SingleInstance(tx::AppFolders::support());
    if (!single.claim(files))
        return 0;
    // A copy that was quitting may still be writing its last autosave here: the support folder is
    // its own until it ends.
    if (!single.waitForQuittingCopy(quietWaitMs) && !waitForTheLastCopy(single, files))
        return 0;
    // Quitting stops the handovers as the last window closes, before the session is flushed, or as
    // the loop ends some other way (a signal from the desktop).
    QObject::connect(&application, &QGuiApplication::lastWindowClosed, &single, [&single] {
        if (QGuiApplication::quitOnLastWindowClosed())
            single.stopTakingHandovers();
    });
    QObject::connect(
        &application, &QCoreApplication::aboutToQuit, &single, &tx::SingleInstance::stopTakingHandovers);

    // The processor level is decided here, once, before anything decodes, encodes or draws: the
    // project's loops, FFmpeg and x264 all take it, and the log's start entry states it.
    tx::ProblemReport::useCpuLevel(
        QString::fromStdString(tx::cpuLevelDescription(tx::startMediaAtCpuLevel(), tx::processorCpuLevel())));

    // The log, with crash, signal, freeze and memory monitoring. A desktop asking the program to
    // end (SIGTERM, SIGINT, SIGHUP) quits it as Quit does: the delegate flushes the crash-recovery
    // session through the model on the way out.
    tx::ErrorLog::shared().start();
    tx::Defaults::setStandardFile(QDir(tx::AppFolders::support()).filePath(QStringLiteral("Defaults.json")));

    int code = 0;
    {
        tx::App app;
        QObject::connect(
            &single, &tx::SingleInstance::openRequested, &app.delegate(), [&app](const QList<QUrl>& urls) {
                if (!urls.isEmpty())
                    app.delegate().openFiles(urls);
            });
        QObject::connect(&single, &tx::SingleInstance::activateRequested, &app.window(), [&app] {
            app.window().showNormal();
            app.window().raise();
            app.window().activateWindow();
        });
        // Sized and placed for the screen, frame included, before it first shows.
        app.window().placeFirst();
        app.start(files);
        // Start-up is over: a freeze in a step that names no activity of its own says so.
        tx::ErrorLog::shared().setDoing(QStringLiteral("editing (no named step)"));
        code = QApplication::exec();
    }
    tx::ErrorLog::shared().flush();
    return code;
}
