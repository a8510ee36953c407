// The composition root: creates the services, the one editor model, the floating panels, the mixer
// and the main window, and connects every hook the libraries below leave to it, each by reference
// to the part it reaches, in the subsystem's wire_*.cpp. Parts are made in an order where nothing
// reaches a part made later: a part that copies its hooks when made (the model, the panel manager,
// the main view) comes after those hooks are connected. hooks() walks every hook struct's member
// list, so a test can tell that none was forgotten. main() builds one App and runs the event loop;
// the end-to-end tests build the same App offscreen. Main thread only; one App at a time (it
// installs the process's frame renderer, the title templates' preset library and the settings
// hub's themes).
#pragma once

#include "editor/file_dialogs.h"
#include "hook_list.h"
#include "ui/browser/browser_services.h"
#include "ui/inspector/inspector_hosts.h"
#include "ui/timeline/timeline_drop_services.h"
#include "ui/timeline/timeline_sheets.h"
#include "ui/window/window_services.h"
#include "wire_captions.h"
#include "wire_cover.h"
#include "wire_studio.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

namespace tx {

class ActionRecorder;
class AutoEditRun;
class EditorModel;
class ExportQueue;
class ExportsFeed;
class FilePanelFolders;
class HVFX;
class KeyMonitor;
class LookToolsB;
class LookToolsBSheets;
class MainView;
class MainWindow;
class MediaServices;
class MusicLibrary;
struct CaptionTools;
class MixerWindow;
class PanelManager;
class PlacedFileDialogs;
class Player;
class QtFileDialogs;
class Scheduler;
class SettingsWiring;
class SessionStoreSink;
class TXDelegate;

class App {
public:
    struct Options {
        // The panels and alerts; null: the desktop's own dialogs.
        FileDialogs* dialogs = nullptr;
        // The media open panel (several files); null: the desktop's file chooser.
        std::function<QList<QUrl>(const FileDialogs::OpenPanel&)> openFiles;
        // The export queue; null: the shared one.
        ExportQueue* exports = nullptr;
        // The studio arrangement's screens, timers, pointer buttons and save prompt.
        StudioOptions studio;
        // The naming question when a recording stops (the step lines in, the name or none for
        // Discard out); null: the desktop's alert.
        std::function<std::optional<QString>(const QStringList& lines)> askActionName;
        // The pauses of an action's replay between its steps; null: the editor model's scheduler.
        Scheduler* actionReplay = nullptr;
        // The cover maker's folder chooser and file manager; null members: the desktop's.
        CoverDesktop cover;
        // The speech program and the clock its model loading is timed on; empty: the installed
        // program and the system clock.
        CaptionOptions captions;
    };

    using HookState = tx::HookState;

    App();
    explicit App(Options options);
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // Shows the window, then the alerts held until it showed (the support folder's), starts the
    // delegate (watchdog, key monitor) and opens or imports the files.
    void start(const QList<QUrl>& files = {});

    EditorModel& model() const { return *model_; }
    MainWindow& window() const { return *window_; }
    MainView& view() const { return *view_; }
    TXDelegate& delegate() const { return *delegate_; }
    const std::shared_ptr<Player>& player() const { return player_; }
    PanelManager& panels() const { return *panels_; }
    MusicLibrary& music() const { return *music_; }
    Workspace& workspace() const { return *workspace_; }
    // The mixer window: its toggle() is the Window menu's mixer command.
    MixerWindow& mixer() const { return *mixer_; }
    SettingsWiring& settings() const { return *settings_; }
    // The action recorder every tool records into.
    ActionRecorder& actions() const { return *actions_; }
    // The crash-recovery session the model notes to: the support folder's store.
    SessionStoreSink& session() const { return *session_; }

    // Every req member of the hook structs (walked through their member lists) and the
    // connections that are not members, each with whether it holds something.
    QList<HookState> hooks() const;

private:
    // The services the model reaches and the model on them.
    void makeModel(const Options& options, FileDialogs& dialogs);
    // The tools' hooks in the timeline's sheets and the inspector, which reach only the services.
    void connectTools(const Options& options);
    void connectDesktop(const Options& options);
    void connectBrowser();
    // The main view on the connected hooks, and the main window with its menus.
    void makeWindow();
    // What reaches the view or the window: the workspace, settings and help, the cover and collage
    // sheets, the music library's rescans, the key monitor and the delegate.
    void connectWindow(const Options& options, FileDialogs& dialogs);

    std::unique_ptr<SettingsWiring> settings_; // the theme store before any view reads a look
    std::shared_ptr<HVFX> audioEffects_; // the catalogue effects: the program's catalogue and live kernels
    std::unique_ptr<Workspace> workspace_;
    StudioWiring studio_;
    std::unique_ptr<QtFileDialogs> qtDialogs_;
    // Where each file panel opens, and the panels (the desktop's or the given ones) placed there.
    std::unique_ptr<FilePanelFolders> folders_;
    std::unique_ptr<PlacedFileDialogs> dialogs_;
    std::shared_ptr<MediaServices> media_;
    std::shared_ptr<Player> player_;
    std::unique_ptr<SessionStoreSink> session_;
    TimelineDropServices timeline_;
    TimelineSheets sheets_;
    InspectorHosts inspector_;
    WindowServices desktop_;
    BrowserServices browser_;
    std::unique_ptr<EditorModel> model_;
    std::shared_ptr<CaptionTools> captions_; // the caption job goes before the model it reports to
    ExportQueue* exportQueue_ = nullptr;
    std::unique_ptr<ExportsFeed> exports_;
    std::unique_ptr<MainWindow> window_;
    std::unique_ptr<PanelManager> panels_;
    std::unique_ptr<MixerWindow> mixer_;
    MainView* view_ = nullptr;
    bool helpConnected_ = false;
    std::unique_ptr<KeyMonitor> keys_;
    std::unique_ptr<TXDelegate> delegate_;
    std::unique_ptr<MusicLibrary> music_;
    CoverHooks cover_;
    // The collage and cover flags the TOOLS menu sets and the presenter follows; before the
    // presenter, which clears them as it goes.
    std::unique_ptr<LookToolsB> lookTools_;
    std::unique_ptr<LookToolsBSheets> collage_;
    std::unique_ptr<ActionRecorder> actions_;
    // Last, so that a run in progress is cancelled and its worker joined before the model goes.
    std::unique_ptr<AutoEditRun> autoRun_;
};

} // namespace tx
