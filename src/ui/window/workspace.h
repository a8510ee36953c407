// The one workspace: which modules live in windows of their own (undocked), their module windows,
// whether the docked inspector is hidden, the saved layouts and the layout opened at launch, and
// the client viewer. Docking, undocking, the studio arrangement (every module in its own window
// under the main window shrunk to the studio bar), launch restore and saved layouts are its
// operations. Every value is kept in the user defaults so the arrangement survives a restart.
//
// Frames are reasoned about in the desktop's y-up space (StudioGeometry) and stored as rectangle
// text; a frame is a window's rectangle without the window manager's decoration. They are
// flipped to Qt's space in frameOf() and setFrame() only. Screens, timers, the pointer's
// buttons and the module windows' content come through Services.
//
// Main thread only. Each published member (undocked set, inspectorHidden, workspaceNames,
// startupWorkspace) announces its change through changed().
#pragma once

#include "ui/window/module.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QSet>
#include <QStringList>
#include <QVariantAnimation>
#include <QWidget>
#include <functional>
#include <optional>

namespace tx {

class Defaults;
class ModuleWindow;
class Scheduler;

// A screen as the desktop reports it, in Qt's global coordinates (y down).
struct ScreenInfo {
    QString name; // the localized name shown in menus and the status line
    QRectF frame; // the whole screen
    QRectF visible; // without the desktop's panels and docks
};

class Workspace : public QObject {
    Q_OBJECT
public:
    static inline const QString undockedKey = QStringLiteral("tx.undocked");
    static inline const QString inspectorHiddenKey = QStringLiteral("tx.inspectorHidden");
    static inline const QString workspacesKey = QStringLiteral("tx.workspaces");
    static inline const QString startupKey = QStringLiteral("tx.startupWorkspace");
    static inline const QString moduleFramePrefix = QStringLiteral("tx.moduleFrame.");
    static inline const QString studioLayoutKey = QStringLiteral("tx.studioLayout211");
    static inline const QString mixerDockedKey = QStringLiteral("tx.mixerDocked");
    // Main window height, in points, when it serves as the studio bar.
    static constexpr double studioBarHeight = 176;
    // The compact layout's panel sizes, copied into saved layouts.
    static const QStringList& sizeKeys();

    struct SaveAnswer {
        QString name;
        bool everyTime = false;
    };

    struct Services {
        // The screens, primary first; null: the desktop's.
        std::function<QList<ScreenInfo>()> screens;
        // Delayed steps (dock check, frame saves, startup layout); null: the main-thread scheduler.
        Scheduler* scheduler = nullptr;
        // Whether a mouse button is held now; null: the application's button state.
        std::function<bool()> buttonsDown;
        // The content of a module window; null: an empty window.
        std::function<QWidget*(Module, QWidget* window)> moduleContent;
        // The client viewer's picture; null: black only.
        std::function<QWidget*(QWidget* window)> clientContent;
        // Puts the floating panels back in the middle of their screens; null: nothing.
        std::function<void()> resetPanelPositions;
        // The save prompt: the name typed and whether to open with it every time, or none when
        // cancelled; null: the modal alert.
        std::function<std::optional<SaveAnswer>()> askSaveName;
        // Whether the arrangement's window moves and size changes are animated; null: never (no
        // window to watch, or reduced motion).
        std::function<bool()> animates;
    };

    // Length of an animated move or size change.
    static constexpr int animationMs = 200;

    explicit Workspace(Defaults& defaults, QObject* parent = nullptr);
    ~Workspace() override;
    // The installed workspace, else the process-wide one on the standard defaults.
    static Workspace& shared();
    // The composition root installs its own; null goes back to the process-wide one.
    static void setShared(Workspace* workspace);

    void setServices(Services services);
    const Services& services() const { return services_; }

    const QSet<Module>& undocked() const { return undocked_; }
    // Sets the undocked set without opening or closing windows.
    void setUndocked(const QSet<Module>& modules);
    bool inspectorHidden() const { return inspectorHidden_; }
    // Stores the value on every assignment, also an unchanged one, and hides or shows the
    // inspector's module window.
    void setInspectorHidden(bool hidden);
    const QStringList& workspaceNames() const { return workspaceNames_; }
    const std::optional<QString>& startupWorkspace() const { return startupWorkspace_; }
    // None removes the stored key.
    void setStartupWorkspace(const std::optional<QString>& name);

    bool isStudio() const { return undocked_.size() == Modules::allCases().size(); }
    bool isDocked(Module module) const { return !undocked_.contains(module); }

    QWidget* mainWindow() const { return mainWindow_; }
    void setMainWindow(QWidget* window) { mainWindow_ = window; }
    bool terminating() const { return terminating_; }
    bool placing() const { return placing_; }
    const std::optional<QRectF>& compactFrame() const { return compactFrame_; }
    // The module window of an undocked module; null when docked.
    QWidget* window(Module module) const;
    std::optional<Module> moduleOf(const QWidget* window) const;

    // Opens the module's window: the given frame (y up), else its stored one, else its default.
    void undock(Module module, const std::optional<QRectF>& frame = std::nullopt);
    // Closes the module's window and brings the module back into the main window.
    void dock(Module module);
    void toggle(Module module);
    void studioMode();
    void compactMode();
    void arrangeStudio();
    void placeStudioBar();
    void bringAllForward();
    void resetLayout();
    void makeRoom(bool forOverlay);
    // At launch, once the main window is known: the startup layout, else the undocked list.
    void restore();

    QRectF defaultFrame(Module module) const;
    QRectF studioFrame(Module module) const;
    bool mixerDocked() const;

    // Saved layouts.
    void saveWorkspace(const QString& name);
    void loadWorkspace(const QString& name);
    void deleteWorkspace(const QString& name);
    // Asks for a name and saves; the answer may also make it the startup layout.
    void promptSave();

    // The client viewer.
    QList<ScreenInfo> screens() const;
    // The desktop's screens, primary first: what screens() reads without a screens service.
    static QList<ScreenInfo> desktopScreens();
    void openClientViewer(const ScreenInfo& screen);
    void closeClientViewer();
    bool clientViewerOpen() const { return bool(clientWindow_); }
    QWidget* clientWindow() const { return clientWindow_; }

    // Writes the raw values of the undocked modules under "tx.undocked".
    void persist();
    // The application is about to quit: every module window's frame is stored, closing module
    // windows no longer docks them, and the undocked list stays as it is for the next launch.
    void appWillTerminate();

    // A window's frame in y-up space (where a move under way ends), and placing one there at once
    // or, where the services allow it, as an animated move whose last frame is exact.
    QRectF frameOf(const QWidget* window) const;
    void setFrame(QWidget* window, const QRectF& frame) const;
    void animateFrame(QWidget* window, const QRectF& frame) const;
    // The animated move of a window under way, or null.
    QVariantAnimation* moving(const QWidget* window) const;

    // Events of the module windows.
    void windowWillClose(ModuleWindow* window);
    void windowDidMove(ModuleWindow* window);
    void windowDidResize(ModuleWindow* window);

signals:
    void changed();

private:
    Scheduler& scheduler() const;
    double primaryBottom() const;
    // The visible frame (y up) of the main window's screen, else the primary, else none.
    std::optional<QRectF> homeVisible() const;
    std::optional<QRectF> mainScreenVisible() const;
    bool onSomeScreen(const QRectF& frame) const;
    void saveFrame(Module module);
    void forget(Module module);
    void shrinkMainToBar();
    void growMainFromBar();
    void front(QWidget* window) const;
    // Whether a move or size change of this window is one of the workspace's animated placements.
    bool placedByAnimation(const QWidget* window) const;
    void setWorkspaceNames(QStringList names);
    // Deleted once control is back in the event loop, or with the workspace.
    void retire(QWidget* window);

    Defaults& defaults_;
    Services services_;
    QSet<Module> undocked_;
    bool inspectorHidden_ = false;
    QStringList workspaceNames_;
    std::optional<QString> startupWorkspace_;
    QPointer<QWidget> mainWindow_;
    QHash<Module, QPointer<ModuleWindow>> windows_;
    bool placing_ = false;
    std::uint64_t dockCheck_ = 0;
    QHash<Module, std::uint64_t> frameSaves_;
    QPointer<QWidget> clientWindow_;
    QList<QPointer<QWidget>> retired_;
    std::optional<QRectF> compactFrame_;
    bool terminating_ = false;
    std::optional<QRectF> overlayRestoreFrame_;
    mutable QHash<const QWidget*, QPointer<QVariantAnimation>> moving_;
    // Where an animated move ended, while the window stays there: the window system's late move
    // events for it are the workspace's own placement, not the user's.
    mutable QHash<const QWidget*, QRect> animatedTo_;
};

} // namespace tx
