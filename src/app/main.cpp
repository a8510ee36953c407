// Tavrix: the composition root. Creates the services, the one editor model and the main window,
// and wires them.
#include "editor/editor_model.h"
#include "editor/editor_services.h"
#include "editor/live_project.h"
#include "editor/session_store_sink.h"
#include "model/app_folders.h"
#include "model/autosave.h"
#include "model/error_log.h"
#include "platform/sys/clock.h"
#include "platform/sys/defaults.h"
#include "preview_wiring.h"
#include "render/export_queue.h"
#include "single_instance.h"
#include "timeline_wiring.h"
#include "tx_delegate.h"
#include "ui/theme/settings_hub.h"
#include "ui/theme/tfonts.h"
#include "ui/window/favorites.h"
#include "ui/window/key_monitor.h"
#include "ui/window/main_view.h"
#include "ui/window/main_window.h"
#include "ui/window/menu_bar_model.h"
#include "ui/window/notifications.h"
#include "ui/window/qt_file_dialogs.h"
#include "ui/window/workspace.h"
#include "window_wiring.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tavrix"));
    QApplication::setApplicationVersion(QStringLiteral(TAVRIX_VERSION));
    QApplication::setDesktopFileName(tx::SingleInstance::applicationId);

    // Files named on the command line (the desktop passes them as %F).
    QList<QUrl> files;
    for (const QString& arg : app.arguments().mid(1))
        if (!arg.startsWith(QLatin1Char('-')))
            files.append(QUrl::fromLocalFile(QFileInfo(arg).absoluteFilePath()));

    // One copy per support folder: a second copy hands its files to the first and quits before it
    // touches the session, the log or the settings.
    tx::SingleInstance single(tx::AppFolders::support());
    if (!single.claim(files)) {
        tx::Workspace::shared().appWillTerminate();
        return 0;
    }

    // The log, with crash, signal, freeze and memory monitoring. A desktop asking the program to
    // end (SIGTERM, SIGINT, SIGHUP) flushes the crash-recovery session before quitting.
    tx::ErrorLog::shared().start([] { tx::Autosave::shared().flush(); });
    tx::Defaults::setStandardFile(QDir(tx::AppFolders::support()).filePath(QStringLiteral("Defaults.json")));
    // Fonts before any view exists, so the first frame already uses them.
    tx::TFonts::registerFonts();

    // The editor model on the real preview: builds on the media layer, frames from its player.
    tx::EditorServices services;
    std::shared_ptr<tx::MediaServices> media;
    const std::shared_ptr<tx::Player> player = tx::installPreview(services, &media);
    services.hooks.exportQueue = &tx::ExportQueue::shared();
    tx::SessionStoreSink session(tx::Autosave::shared());
    services.session = &session;
    tx::QtFileDialogs dialogs;
    tx::installWindowHooks(services, dialogs);
    tx::TimelineDropServices timeline = tx::installTimeline(services, media);
    tx::EditorModel model(std::move(services));
    tx::EditorModel::setShared(&model);

    tx::WindowServices desktop;
    desktop.chooseMedia = [&] {
        const QList<QUrl> chosen = dialogs.openMedia();
        if (!chosen.isEmpty() && model.hooks().importMedia)
            model.hooks().importMedia(model, chosen, false, {});
    };
    tx::MainWindow* mainWindow = nullptr;
    desktop.openSettings = [&mainWindow] { tx::openSettings(mainWindow); };
    tx::MainView::Setup setup;
    setup.player = player;
    setup.topBar.services = desktop;
    setup.topBar.summary = tx::windowSummary(model);
    setup.timeline = std::move(timeline);
    auto* view = new tx::MainView(model, setup);
    const QList<tx::MenuDef> menus = tx::MenuBarModel::build(
        model, tx::Notifications::shared(), desktop, [] { QApplication::closeAllWindows(); }, {});
    tx::MainWindow window(view, menus);
    mainWindow = &window;
    dialogs.setParent(&window);

    tx::KeyMonitor keys(tx::Clock::system(), tx::SettingsHub::shared(), desktop);
    tx::TXDelegate::Setup delegateSetup;
    delegateSetup.installKeyMonitor = [&] { app.installEventFilter(&keys); };
    delegateSetup.quit = [] { QApplication::quit(); };
    delegateSetup.workspaceWillTerminate = [] { tx::Workspace::shared().appWillTerminate(); };
    delegateSetup.flushSession = [] { tx::Autosave::shared().flush(); };
    delegateSetup.audio = tx::watchdogAudio();
    tx::TXDelegate txDelegate(delegateSetup);
    tx::TXDelegate* delegate = &txDelegate;
    QObject::connect(
        &single, &tx::SingleInstance::openRequested, delegate, [delegate](const QList<QUrl>& urls) {
            if (!urls.isEmpty())
                delegate->openFiles(urls);
        });
    QObject::connect(&single, &tx::SingleInstance::activateRequested, &window, [&window] {
        window.showNormal();
        window.raise();
        window.activateWindow();
    });
    QObject::connect(
        &app, &QCoreApplication::aboutToQuit, delegate, [delegate] { delegate->willTerminate(); });

    window.show();
    delegate->launch();
    if (!files.isEmpty())
        delegate->openFiles(files);

    const int code = app.exec();
    app.removeEventFilter(&keys);
    tx::EditorModel::setShared(nullptr);
    tx::ErrorLog::shared().flush();
    return code;
}
