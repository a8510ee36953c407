// The window arrangement of the workspace: which modules live in windows of their own (undocked),
// their module windows, whether the docked inspector is hidden, and the main window's way back
// from the studio bar. Docking, undocking, the studio arrangement (every module in its own window
// under the main window shrunk to the studio bar), launch restore of the undocked list, and taking
// or applying a saved layout are its operations. The undocked list, the hidden inspector and each
// module window's last frame are kept in the user defaults.
//
// Frames are reasoned about in the desktop's y-up space (StudioGeometry) and stored as rectangle
// text; the window mover flips them to Qt's space. Screens, timers, the pointer's buttons and the
// module windows' content come through the workspace's services.
//
// Owned by the workspace, whose face forwards here; it reports each change of the undocked set
// or the hidden inspector through the changed function. Main thread only.
#pragma once

#include "ui/window/module.h"
#include "ui/window/window_mover.h"
#include "ui/window/workspace_layouts.h"

#include <QHash>
#include <QPointer>
#include <QRectF>
#include <QSet>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace tx {

class Defaults;
class ModuleWindow;
class Scheduler;
class Workspace;

class StudioArrangement {
public:
    StudioArrangement(Workspace& workspace, Defaults& defaults, std::function<void()> changed);
    ~StudioArrangement();
    StudioArrangement(const StudioArrangement&) = delete;
    StudioArrangement& operator=(const StudioArrangement&) = delete;

    const QSet<Module>& undocked() const { return undocked_; }
    // Sets the undocked set without opening or closing windows.
    void setUndocked(const QSet<Module>& modules);
    bool inspectorHidden() const { return inspectorHidden_; }
    // Stores the value on every assignment, also an unchanged one, and hides or shows the
    // inspector's module window.
    void setInspectorHidden(bool hidden);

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
    // Every module in a window of its own, tiled on the main window's screen under the studio bar;
    // on a screen too low for the timeline's window with the docked mixer, the mixer is hidden.
    void studioMode();
    void compactMode();
    void arrangeStudio();
    void placeStudioBar();
    void bringAllForward();
    void resetLayout();
    void makeRoom(bool forOverlay);
    // At launch, once the main window is known: reopens the undocked list.
    void restore();

    // The status line when the studio mode hid the docked mixer to fit the screen.
    static inline const QString mixerHiddenText = QStringLiteral(
        "The mixer under the timeline is hidden so the studio windows fit this screen; the Mixer key "
        "brings it back.");

    QRectF defaultFrame(Module module) const;
    QRectF studioFrame(Module module) const;
    bool mixerDocked() const;

    // The arrangement as a saved layout takes it, and a saved layout applied: windows docked,
    // opened and placed, the inspector shown or hidden, the panel sizes stored.
    SavedLayout capture() const;
    void apply(const SavedLayout& layout);

    // Writes the raw values of the undocked modules under "tx.undocked".
    void persist();
    // The application is about to quit: every module window's frame is stored, closing module
    // windows no longer docks them, and the undocked list stays as it is for the next launch.
    void appWillTerminate();

    WindowMover& mover() { return mover_; }
    const WindowMover& mover() const { return mover_; }
    void front(QWidget* window) const;

    // Events of the module windows.
    void windowWillClose(ModuleWindow* window);
    void windowDidMove(ModuleWindow* window);
    void windowDidResize(ModuleWindow* window);

private:
    Scheduler& scheduler() const;
    // The visible frame (y up) of the main window's screen, else the primary, else none.
    std::optional<QRectF> homeVisible() const;
    std::optional<QRectF> mainScreenVisible() const;
    bool onSomeScreen(const QRectF& frame) const;
    void saveFrame(Module module);
    void forget(Module module);
    void shrinkMainToBar();
    void growMainFromBar();
    // Entering the studio mode on a screen too low for the timeline's window with the docked
    // mixer under the bar and the upper windows: the mixer is hidden, and the status line says so.
    void hideMixerWhereItCannotFit();
    void checkDock(QPointer<ModuleWindow> window, Module module);
    // Deleted once control is back in the event loop, or with the arrangement.
    void retire(QWidget* window);

    Workspace& workspace_;
    Defaults& defaults_;
    std::function<void()> changed_;
    WindowMover mover_;
    QSet<Module> undocked_;
    bool inspectorHidden_ = false;
    QPointer<QWidget> mainWindow_;
    QHash<Module, QPointer<ModuleWindow>> windows_;
    bool placing_ = false;
    std::uint64_t dockCheck_ = 0;
    QHash<Module, std::uint64_t> frameSaves_;
    QList<QPointer<QWidget>> retired_;
    std::optional<QRectF> compactFrame_;
    bool terminating_ = false;
    std::optional<QRectF> overlayRestoreFrame_;
    // Guards delayed steps that may outlive the arrangement.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace tx
