#include "app.h"

#include "export_reveal.h"
#include "hook_list.h"
#include "tx_delegate.h"
#include "wire_actions.h"
#include "wire_adjustments.h"
#include "wire_auto.h"
#include "wire_browser.h"
#include "wire_captions.h"
#include "wire_collage.h"
#include "wire_cover.h"
#include "wire_effects.h"
#include "wire_exports.h"
#include "wire_looks.h"
#include "wire_media.h"
#include "wire_mixer.h"
#include "wire_music.h"
#include "wire_panels.h"
#include "wire_presets.h"
#include "wire_preview.h"
#include "wire_settings.h"
#include "wire_speed.h"
#include "wire_studio.h"
#include "wire_timeline.h"
#include "wire_voice.h"
#include "wire_window.h"

#include "audio/audio_edit_hooks.h"
#include "audio/loudness.h"
#include "browser/music_library.h"
#include "editor/editor_model.h"
#include "editor/editor_services.h"
#include "editor/session_store_sink.h"
#include "media/media_drops.h"
#include "model/autosave.h"
#include "platform/media/player.h"
#include "platform/sys/clock.h"
#include "platform/sys/defaults.h"
#include "render/export_queue.h"
#include "render/exporter.h"
#include "render/render_meter.h"
#include "tools/auto/action_recorder.h"
#include "tools/auto/auto_edit_run.h"
#include "tools/speed/speed_render.h"
#include "ui/browser/music_tab.h"
#include "ui/collage/look_tools_b.h"
#include "ui/collage/look_tools_b_sheets.h"
#include "ui/kit/wheel_guard.h"
#include "ui/mixer/mixer_window.h"
#include "ui/panels/panel_manager.h"
#include "ui/theme/settings_hub.h"
#include "ui/theme/tfonts.h"
#include "ui/window/about_panel.h"
#include "ui/window/compact_layout.h"
#include "ui/window/exports_queue_feed.h"
#include "ui/window/file_panel_folders.h"
#include "ui/window/key_monitor.h"
#include "ui/window/main_view.h"
#include "ui/window/main_window.h"
#include "ui/window/menu_bar_model.h"
#include "ui/window/notifications.h"
#include "ui/window/qt_file_dialogs.h"
#include "ui/window/top_bar.h"
#include "ui/window/undock_key.h"
#include "ui/window/workspace.h"

#include <QApplication>
#include <QDir>
#include <QPointer>

namespace tx {

App::App()
    : App(Options())
{
}

App::App(Options options)
    : settings_(std::make_unique<SettingsWiring>())
    , workspace_(std::make_unique<Workspace>(Defaults::standard()))
    , qtDialogs_(std::make_unique<QtFileDialogs>())
    , folders_(std::make_unique<FilePanelFolders>(Defaults::standard()))
    , dialogs_(std::make_unique<PlacedFileDialogs>(
          options.dialogs ? *options.dialogs : static_cast<FileDialogs&>(*qtDialogs_), *folders_))
{
    // Fonts before any view exists, so the first frame already uses them.
    TFonts::registerFonts();
    // The wheel over a setting without the focus scrolls its panel, in every window made from now.
    WheelGuard::install();
    FileDialogs& dialogs = *dialogs_;

    // Each part is made on the parts made before it and connected by reference to what it reaches.
    // A part that copies its hooks when it is made (the model, the panel manager, the main view)
    // is made once those hooks are connected; what reaches a part comes after that part.
    makeModel(options, dialogs);
    connectTools(options);
    panels_ = makePanelManager(*model_, inspector_);
    mixer_ = std::make_unique<MixerWindow>(model_.get());
    // The chooser opens over the window whose Add Folder key asked for it: the main window, or the
    // browser's own window when the browser is undocked.
    music_ = installMusic([qt = qtDialogs_.get(), folders = folders_.get()]() -> QStringList {
        const QString kind = FilePanelFolders::musicKind;
        const std::optional<QUrl> chosen = qt->chooseFolder(
            folders->folder(kind), {}, MusicLibrary::chooseMessage, QApplication::activeWindow());
        if (!chosen || !chosen->isLocalFile())
            return {};
        folders->chose(kind, *chosen, true);
        return {QDir::cleanPath(chosen->toLocalFile())};
    });
    connectPanelOpeners(*model_, timeline_, inspector_, *panels_);
    connectMixer(sheets_, *model_->hooks().audio, *mixer_, *panels_);
    installLooks(sheets_, *model_);
    connectDesktop(options);
    studio_ = connectStudio(*workspace_, *model_, *mixer_, *panels_, desktop_);
    connectBrowser();
    makeWindow();
    connectWindow(options, dialogs);
}

void App::makeModel(const Options& options, FileDialogs& dialogs)
{
    // The editor model on the real preview: builds on the media layer, frames from its player.
    // Previews and exports mix catalogue effects from the program's, which the audio edits' hooks
    // hand to the menus, the panels, the mixer and the recorder.
    EditorServices services;
    audioEffects_ = makeAudioEffects();
    player_ = installPreview(services, audioEffects_, &media_);
    ExportQueue& queue = options.exports ? *options.exports : ExportQueue::shared();
    installExportDesktop(queue);
    queue.setAudioEffects(audioEffects_);
    exportQueue_ = &queue;
    services.hooks.exportQueue = &queue;
    session_ = std::make_unique<SessionStoreSink>(Autosave::make());
    session_->store().setOnFailure(
        [settings = settings_.get()](const SessionFailure& failure) { settings->sessionFailed(failure); });
    services.session = session_.get();
    installWindowHooks(services, dialogs);
    timeline_ = installTimeline(services, media_);
    installMediaViews(timeline_, media_);
    installCatalogues(services, timeline_);
    services.hooks.audio = std::make_shared<AudioEditHooks>();
    AudioEditHooks& audio = *services.hooks.audio;
    audio.effects = audioEffects_;
    audio.measure = [](const QString& path, double start, double duration) {
        return Loudness::measure(path, start, duration);
    };
    model_ = std::make_unique<EditorModel>(std::move(services));
    installEditorStatus(queue, RenderMeter::shared(), *model_, model_->interaction());
    autoRun_ = std::make_unique<AutoEditRun>();
    actions_ = makeRecorder(*model_, *autoRun_, options.askActionName, options.actionReplay);
}

void App::connectTools(const Options& options)
{
    installAuto(sheets_, *autoRun_, *actions_);
    connectRecorder(*actions_, *model_, sheets_);
    captions_ = installCaptions(sheets_, installVoice(), options.captions);
    inspector_ = installInspector();
    installPresets(timeline_, inspector_, *model_);
    installSpeed(timeline_, inspector_);
    installAudioSection(inspector_);
    installUndockKeys(*workspace_, sheets_, inspector_);
    lookTools_ = std::make_unique<LookToolsB>();
    installCollageItems(sheets_, *lookTools_);
}

void App::connectDesktop(const Options& options)
{
    auto shown = options.openFiles;
    if (!shown)
        shown = [dialogs = qtDialogs_.get()](
                    const FileDialogs::OpenPanel& panel) { return dialogs->openSeveral(panel); };
    // The media open panel opens where media were last chosen, as every other panel does.
    auto openFiles = [shown, folders = folders_.get()](const FileDialogs::OpenPanel& panel) {
        const QList<QUrl> chosen = shown(folders->placed(panel));
        if (!chosen.isEmpty())
            folders->chose(FilePanelFolders::kindOf(panel.allowed, false), chosen.front());
        return chosen;
    };
    desktop_.chooseMedia = [model = model_.get(), openFiles] { chooseMedia(*model, openFiles); };
    desktop_.showAbout = [model = model_.get()] { AboutPanel::show(model); };
    settings_->install(desktop_, {dialogs_.get(), {}, revealInFileManager, workspace_.get(), model_.get()});
    desktop_ = desktop_.withDefaults();
}

void App::connectBrowser()
{
    browser_ = installBrowser(media_, desktop_);
    browser_.undockKey = [w = workspace_.get()](const Look& look, QWidget* parent) -> QWidget* {
        return new UndockKey(Module::browser, look, *w, parent);
    };
    browser_.musicTab
        = [library = music_.get(), openUrl = desktop_.openUrl](EditorModel& model,
              const Look& look) -> QWidget* { return makeMusicTab(*library, model, look, openUrl); };
}

void App::makeWindow()
{
    exports_ = std::make_unique<ExportsQueueFeed<ExportQueue>>(*exportQueue_);
    EditorModel* model = model_.get();
    MainView::Setup setup;
    setup.topBar.services = desktop_;
    setup.topBar.exports = exports_.get();
    setup.topBar.summary = windowSummary(model->hooks());
    setup.topBar.effects = [model] { return effectsMenuContent(*model); };
    setup.timeline = timeline_;
    setup.sheets = sheets_;
    setup.inspector = inspector_;
    setup.browser = browserView(browser_);
    setup.viewerUndockKey = [w = workspace_.get()](const Look& look, QWidget* parent) -> QWidget* {
        return new UndockKey(Module::viewer, look, *w, parent);
    };
    setup.studioStrip = studio_.studioStrip;
    view_ = new MainView(*model, *workspace_, setup);
    QList<MenuDef> menus = MenuBarModel::build(
        *model, Notifications::shared(), desktop_,
        [workspace = QPointer<Workspace>(workspace_.get())] {
            // The workspace hears of the quit before the windows close, so the module windows
            // open now reopen at the next launch instead of being docked by their closing.
            if (workspace)
                workspace->appWillTerminate();
            QApplication::closeAllWindows();
        },
        {}, [model] { return effectsMenuContent(*model); });
    menus.insert(menus.size() - 1, studio_.windowMenu); // the Window menu, before Help
    addSubtitleMenuItems(menus, *model);
    window_ = std::make_unique<MainWindow>(view_, *workspace_, menus);
}

void App::connectWindow(const Options& options, FileDialogs& dialogs)
{
    connectWorkspace(*workspace_, *model_, *view_, *panels_, options.studio);
    helpConnected_ = settings_->connectWindow(*window_, *view_, *panels_);
    // The cover's folder for all its sizes opens, and is kept, with the other exports'.
    CoverDesktop cover = options.cover;
    auto chooseFolder = cover.chooseFolder;
    if (!chooseFolder)
        chooseFolder = [qt = qtDialogs_.get(), folders = folders_.get()](
                           const QString& prompt, const QString& message) {
            return qt->chooseFolder(folders->folder(FilePanelFolders::exportKind), prompt, message);
        };
    cover.chooseFolder
        = [chooseFolder, folders = folders_.get()](const QString& prompt, const QString& message) {
              const std::optional<QUrl> chosen = chooseFolder(prompt, message);
              if (chosen)
                  folders->chose(FilePanelFolders::exportKind, *chosen, true);
              return chosen;
          };
    cover_ = installCover(*model_, model_->clock(), dialogs, cover);
    collage_ = connectCollage(media_, *view_, *model_, *lookTools_, cover_.makeSheet, settings_->themes());
    rescanOnShow(*music_, view_);
    qtDialogs_->setParent(window_.get());

    keys_ = std::make_unique<KeyMonitor>(Clock::system(), SettingsHub::shared(), desktop_, model_.get());
    TXDelegate::Setup delegate;
    delegate.model = model_.get();
    delegate.installKeyMonitor = [keys = keys_.get()] { qApp->installEventFilter(keys); };
    delegate.quit = [] { QApplication::quit(); };
    delegate.workspaceWillTerminate = [workspace = QPointer<Workspace>(workspace_.get())] {
        if (workspace)
            workspace->appWillTerminate();
    };
    delegate.flushSession = [model = model_.get()] { model->flushSession(); };
    delegate.audio = watchdogAudio();
    delegate_ = std::make_unique<TXDelegate>(delegate);
    // An export stopped by quitting takes its partial and lock files with it before the process ends.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, delegate_.get(), [d = delegate_.get()] {
        d->willTerminate();
        Exporter::stopForQuit();
    });
}

App::~App()
{
    qApp->removeEventFilter(keys_.get());
    // The window, its views, the module windows and the panels go before the model they observe.
    mixer_.reset();
    panels_.reset();
    collage_.reset();
    workspace_.reset();
    window_.reset();
    SpeedRender::stopAll();
    music_.reset();
}

void App::start(const QList<QUrl>& files)
{
    window_->show();
    // Alerts held while the program was being made (the support folder) come after the window.
    settings_->windowShown();
    delegate_->launch();
    if (!files.isEmpty())
        delegate_->openFiles(files);
}

QList<HookState> App::hooks() const
{
    HookList list;
    list.walk(QStringLiteral("EditorHooks"), model_->hooks());
    list.walk(QStringLiteral("TimelineDropServices"), timeline_);
    list.walk(QStringLiteral("TimelineSheets"), sheets_);
    list.walk(QStringLiteral("InspectorHosts"), inspector_);
    list.walk(QStringLiteral("WindowServices"), desktop_);
    list.walk(QStringLiteral("BrowserServices"), browser_);
    list.walk(QStringLiteral("TopBar::Setup"), view_->topBar()->setup());
    list.walk(QStringLiteral("MainView::Setup"), view_->setup());
    list.walk(QStringLiteral("Workspace::Services"), workspace_->services());
    list.walk(QStringLiteral("WindowCommands::Hooks"), studio_.windowHooks);
    list.walk(QStringLiteral("AudioEditHooks"), audioEditHooks(*model_));
    list.walk(QStringLiteral("PanelManager::Setup"), panels_->setup());
    list.walk(QStringLiteral("ExportDesktopHooks"), exportQueue_->desktop());
    list.walk(QStringLiteral("CoverHooks"), cover_);
    // The compact layout's browser place holds the panel, not the placeholder.
    list.add(QStringLiteral("CompactLayout.browserView"), view_->compact()->browserView() != nullptr);
    list.add(QStringLiteral("MainView.helpRequested"), helpConnected_);
    list.add(QStringLiteral("LookToolsBSheets.makeCollage"), collage_->makesCollage());
    list.add(QStringLiteral("LookToolsBSheets.makeCover"), collage_->makesCover());
    return list.states();
}

} // namespace tx
