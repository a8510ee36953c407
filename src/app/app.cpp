#include "app.h"

#include "export_reveal.h"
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
#include "wire_pending.h"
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
#include "tools/auto/action_recorder.h"
#include "tools/auto/auto_edit_run.h"
#include "tools/speed/speed_render.h"
#include "ui/browser/music_tab.h"
#include "ui/collage/look_tools_b_sheets.h"
#include "ui/mixer/mixer_window.h"
#include "ui/panels/panel_manager.h"
#include "ui/theme/settings_hub.h"
#include "ui/theme/tfonts.h"
#include "ui/window/compact_layout.h"
#include "ui/window/exports_queue_feed.h"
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

namespace tx {

App::App()
    : App(Options())
{
}

App::App(Options options)
    : settings_(std::make_unique<SettingsWiring>())
    , workspace_(std::make_unique<Workspace>(Defaults::standard()))
    , qtDialogs_(std::make_unique<QtFileDialogs>())
{
    Workspace::setShared(workspace_.get());
    // Fonts before any view exists, so the first frame already uses them.
    TFonts::registerFonts();

    // The editor model on the real preview: builds on the media layer, frames from its player.
    EditorServices services;
    player_ = installPreview(services, &media_);
    ExportQueue& queue = options.exports ? *options.exports : ExportQueue::shared();
    installExportDesktop(queue);
    exportQueue_ = &queue;
    services.hooks.exportQueue = &queue;
    session_ = std::make_unique<SessionStoreSink>(Autosave::shared());
    services.session = session_.get();
    installWindowHooks(services, options.dialogs ? *options.dialogs : *qtDialogs_);
    timeline_ = installTimeline(services, media_);
    installMediaViews(timeline_, media_);
    installCatalogues(services, timeline_);
    AudioEditHooks& audio = audioEditHooks();
    audio.measure = [](const QString& path, double start, double duration) {
        return Loudness::measure(path, start, duration);
    };
    installPending(pending_, sheets_);
    autoRun_ = std::make_unique<AutoEditRun>();
    installAuto(sheets_, *autoRun_);
    captions_ = installCaptions(sheets_, installVoice(), options.captions);
    actions_
        = installActions(services, audio, sheets_, *autoRun_, options.askActionName, options.actionReplay);
    inspector_ = installInspector();
    installPresets(timeline_, inspector_);
    installSpeed(timeline_, inspector_);
    cover_ = installCover([this] { return modelRef_; }, [this]() -> QWidget* { return window_.get(); },
        options.dialogs ? *options.dialogs : *qtDialogs_, options.cover);
    collage_ = installCollage(
        sheets_, media_, [this] { return static_cast<QWidget*>(view_); }, [this] { return modelRef_; },
        cover_.makeSheet);
    studio_ = installStudio(
        *workspace_, sheets_, inspector_, [this] { return modelRef_; }, [this] { return panels_.get(); },
        [this] { return view_; }, [this] { return desktop_; }, [this] { return mixer_.get(); },
        options.studio);
    installAudioControls(inspector_, sheets_, [this] { return mixer_.get(); });
    installPanelOpeners(services, timeline_, inspector_, [this] { return panels_.get(); });
    model_ = std::make_unique<EditorModel>(std::move(services));
    modelRef_ = model_.get();
    EditorModel::setShared(model_.get());
    panels_ = makePanelManager(*model_, inspector_, pending_);
    mixer_ = installMixer(*model_, audio, [this] { return panels_.get(); });
    installLooks(sheets_, pending_, *model_);

    EditorModel* model = model_.get();
    auto openFiles = options.openFiles;
    if (!openFiles)
        openFiles = [dialogs = qtDialogs_.get()](
                        const FileDialogs::OpenPanel& panel) { return dialogs->openSeveral(panel); };
    desktop_.chooseMedia = [model, openFiles] { chooseMedia(*model, openFiles); };
    settings_->install(desktop_,
        {options.dialogs ? options.dialogs : qtDialogs_.get(), {}, revealInFileManager,
            [this]() -> QWidget* { return window_.get(); }, [this] { return panels_.get(); },
            workspace_.get()});
    desktop_ = desktop_.withDefaults();

    exports_ = std::make_unique<ExportsQueueFeed<ExportQueue>>(queue);
    MainView::Setup setup;
    setup.topBar.services = desktop_;
    setup.topBar.exports = exports_.get();
    setup.topBar.summary = windowSummary(*model_);
    setup.topBar.effects = [model = model_.get()] { return effectsMenuContent(*model); };
    setup.timeline = timeline_;
    setup.sheets = sheets_;
    setup.inspector = inspector_;
    browser_ = installBrowser(media_, desktop_);
    browser_.undockKey = [w = workspace_.get()](const Look& look, QWidget* parent) -> QWidget* {
        return new UndockKey(Module::browser, look, *w, parent);
    };
    music_ = installMusic([this]() -> QWidget* { return view_; });
    browser_.musicTab = [this](EditorModel& model, const Look& look) -> QWidget* {
        return makeMusicTab(*music_, model, look, desktop_.openUrl);
    };
    setup.browser = browserView(browser_);
    setup.viewerUndockKey = [w = workspace_.get()](const Look& look, QWidget* parent) -> QWidget* {
        return new UndockKey(Module::viewer, look, *w, parent);
    };
    setup.workspace = workspace_.get();
    setup.studioStrip = studio_.studioStrip;
    view_ = new MainView(*model_, setup);
    helpConnected_ = settings_->connectHelp(*view_);
    QList<MenuDef> menus = MenuBarModel::build(
        *model_, Notifications::shared(), desktop_,
        [] {
            // The workspace hears of the quit before the windows close, so the module windows
            // open now reopen at the next launch instead of being docked by their closing.
            Workspace::shared().appWillTerminate();
            QApplication::closeAllWindows();
        },
        {}, [model] { return effectsMenuContent(*model); });
    menus.insert(menus.size() - 1, studio_.windowMenu); // the Window menu, before Help
    addSubtitleMenuItems(menus, *model_);
    window_ = std::make_unique<MainWindow>(view_, menus);
    rescanOnShow(*music_, view_);
    qtDialogs_->setParent(window_.get());

    keys_ = std::make_unique<KeyMonitor>(Clock::system(), SettingsHub::shared(), desktop_);
    TXDelegate::Setup delegate;
    delegate.model = model_.get();
    delegate.installKeyMonitor = [this] { qApp->installEventFilter(keys_.get()); };
    delegate.quit = [] { QApplication::quit(); };
    delegate.workspaceWillTerminate = [] { Workspace::shared().appWillTerminate(); };
    delegate.flushSession = [] { Autosave::shared().flush(); };
    delegate.audio = watchdogAudio();
    delegate_ = std::make_unique<TXDelegate>(delegate);
    QObject::connect(
        qApp, &QCoreApplication::aboutToQuit, delegate_.get(), [d = delegate_.get()] { d->willTerminate(); });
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
    EditorModel::setShared(nullptr);
}

void App::start(const QList<QUrl>& files)
{
    window_->show();
    delegate_->launch();
    if (!files.isEmpty())
        delegate_->openFiles(files);
}

QList<App::HookState> App::hooks() const
{
    QList<HookState> out;
    auto add = [&out](const char* name, bool set) { out.append({QString::fromLatin1(name), set}); };
#define TX_HOOK(prefix, object, member) add(prefix "." #member, bool((object).member))
    const EditorHooks& h = model_->hooks();
    TX_HOOK("EditorHooks", h, generateThumbs);
    TX_HOOK("EditorHooks", h, generateWave);
    TX_HOOK("EditorHooks", h, noteDetachAllAudio);
    TX_HOOK("EditorHooks", h, transitionPresets);
    TX_HOOK("EditorHooks", h, dialogs);
    TX_HOOK("EditorHooks", h, exportQueue);
    TX_HOOK("EditorHooks", h, recordAction);
    TX_HOOK("EditorHooks", h, noteRecentPreset);
    TX_HOOK("EditorHooks", h, openEffectPanel);
    TX_HOOK("EditorHooks", h, openTransitionPanel);
    TX_HOOK("EditorHooks", h, extendSelectionHeld);
    TX_HOOK("EditorHooks", h, importMedia);
    TX_HOOK("EditorHooks", h, cameraImportExtensions);
    const TimelineDropServices& t = timeline_;
    TX_HOOK("TimelineDropServices", t, dropFiles);
    TX_HOOK("TimelineDropServices", t, effectByID);
    TX_HOOK("TimelineDropServices", t, transitionByID);
    TX_HOOK("TimelineDropServices", t, effectCategory);
    TX_HOOK("TimelineDropServices", t, engineName);
    TX_HOOK("TimelineDropServices", t, isFavorite);
    TX_HOOK("TimelineDropServices", t, toggleFavorite);
    TX_HOOK("TimelineDropServices", t, thumbs);
    TX_HOOK("TimelineDropServices", t, wave);
    TX_HOOK("TimelineDropServices", t, openClipPanel);
    TX_HOOK("TimelineDropServices", t, setSpeed);
    TX_HOOK("TimelineDropServices", t, setRamp);
    TX_HOOK("TimelineDropServices", t, reverseClip);
    TX_HOOK("TimelineDropServices", t, freezeFrame);
    TX_HOOK("TimelineDropServices", t, relink);
    TX_HOOK("TimelineDropServices", t, catalogueAudioMenu);
    const TimelineSheets& s = sheets_;
    TX_HOOK("TimelineSheets", s, captionsVoiceItems);
    TX_HOOK("TimelineSheets", s, lookToolItems);
    TX_HOOK("TimelineSheets", s, autoItems);
    TX_HOOK("TimelineSheets", s, collageCoverItems);
    TX_HOOK("TimelineSheets", s, autoLabel);
    TX_HOOK("TimelineSheets", s, captionsVoiceSheet);
    TX_HOOK("TimelineSheets", s, autoEditSheet);
    TX_HOOK("TimelineSheets", s, reframeSheet);
    TX_HOOK("TimelineSheets", s, undockKey);
    TX_HOOK("TimelineSheets", s, mixerDock);
    const InspectorHosts& i = inspector_;
    TX_HOOK("InspectorHosts", i, openClipPanel);
    TX_HOOK("InspectorHosts", i, openEffectPanel);
    TX_HOOK("InspectorHosts", i, undockKey);
    TX_HOOK("InspectorHosts", i, speedSection);
    TX_HOOK("InspectorHosts", i, audioSection);
    TX_HOOK("InspectorHosts", i, builtInPreset);
    TX_HOOK("InspectorHosts", i, userPresetInstance);
    TX_HOOK("InspectorHosts", i, saveUserPreset);
    TX_HOOK("InspectorHosts", i, chooseColor);
    const WindowServices& w = desktop_;
    TX_HOOK("WindowServices", w, openUrl);
    TX_HOOK("WindowServices", w, setClipboard);
    TX_HOOK("WindowServices", w, showAbout);
    TX_HOOK("WindowServices", w, openSettings);
    TX_HOOK("WindowServices", w, openWorkspaces);
    TX_HOOK("WindowServices", w, exportHelp);
    TX_HOOK("WindowServices", w, chooseMedia);
    const BrowserServices& b = browser_;
    TX_HOOK("BrowserServices", b, thumbs);
    TX_HOOK("BrowserServices", b, showInFileManager);
    TX_HOOK("BrowserServices", b, openFolder);
    TX_HOOK("BrowserServices", b, stickersFolder);
    TX_HOOK("BrowserServices", b, chooseMedia);
    TX_HOOK("BrowserServices", b, relink);
    TX_HOOK("BrowserServices", b, undockKey);
    TX_HOOK("BrowserServices", b, isRender);
    TX_HOOK("BrowserServices", b, stopRender);
    TX_HOOK("BrowserServices", b, effectsTab);
    TX_HOOK("BrowserServices", b, musicTab);
    // The compact layout's browser place holds the panel, not the placeholder.
    add("MainView::Setup.browser", view_->compact()->browserView() != nullptr);
    const TopBar::Setup& bar = view_->topBar()->setup();
    TX_HOOK("TopBar::Setup", bar, exports);
    TX_HOOK("TopBar::Setup", bar, help);
    TX_HOOK("TopBar::Setup", bar, effects);
    const Workspace::Services& ws = workspace_->services();
    TX_HOOK("Workspace::Services", ws, screens);
    TX_HOOK("Workspace::Services", ws, buttonsDown);
    TX_HOOK("Workspace::Services", ws, moduleContent);
    TX_HOOK("Workspace::Services", ws, clientContent);
    TX_HOOK("Workspace::Services", ws, resetPanelPositions);
    TX_HOOK("Workspace::Services", ws, askSaveName);
    TX_HOOK("Workspace::Services", ws, animates);
    const WindowCommands::Hooks& wc = studio_.windowHooks;
    TX_HOOK("WindowCommands::Hooks", wc, toggleMixer);
    TX_HOOK("WindowCommands::Hooks", wc, closeAllPanels);
    TX_HOOK("WindowCommands::Hooks", wc, openSettings);
    TX_HOOK("WindowCommands::Hooks", wc, workspaceSettings);
    TX_HOOK("WindowCommands::Hooks", wc, openWindows);
    const MainView::Setup& mv = view_->setup();
    TX_HOOK("MainView::Setup", mv, studioStrip);
    TX_HOOK("MainView::Setup", mv, viewerUndockKey);
    const AudioEditHooks& a = audioEditHooks();
    TX_HOOK("AudioEditHooks", a, noteAudioFXOnAll);
    TX_HOOK("AudioEditHooks", a, noteNormalizeAll);
    TX_HOOK("AudioEditHooks", a, panelAutoOpen);
    TX_HOOK("AudioEditHooks", a, openAudioFXPanel);
    TX_HOOK("AudioEditHooks", a, measure);
    const PanelManager::Setup& p = panels_->setup();
    TX_HOOK("PanelManager::Setup", p, audioFXBody);
    const ExportDesktopHooks& e = exportQueue_->desktop();
    TX_HOOK("ExportDesktopHooks", e, playSound);
    TX_HOOK("ExportDesktopHooks", e, reveal);
    TX_HOOK("CoverHooks", cover_, makeSheet);
    TX_HOOK("CoverHooks", cover_, faces);
#undef TX_HOOK
    add("MainView.helpRequested", helpConnected_);
    add("LookToolsBSheets.makeCollage", collage_->makesCollage());
    add("LookToolsBSheets.makeCover", collage_->makesCover());
    // Set by installPresets with the preset library.
    add("TitleTemplate.presetLibrary", true);
    return out;
}

} // namespace tx
