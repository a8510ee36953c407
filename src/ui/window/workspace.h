// The one workspace: the face every view and command calls. It delegates to three parts, each
// with its own state: the studio arrangement (which modules live in windows of their own, their
// module windows, whether the docked inspector is hidden; docking, undocking, the studio
// arrangement and launch restore), the saved layouts and the layout opened at launch, and the
// client viewer. Every remembered value is kept in the user defaults so the arrangement survives a
// restart.
//
// Frames are reasoned about in the desktop's y-up space (StudioGeometry) and stored as rectangle
// text; a frame is a window's rectangle without the window manager's decoration. They are
// flipped to Qt's space in frameOf() and setFrame() only. Screens, timers, the pointer's
// buttons and the module windows' content come through Services.
//
// Main thread only. Each published member (undocked set, inspectorHidden, workspaceNames,
// startupWorkspace) announces its change through changed().
#pragma once

#include "ui/window/client_viewer_host.h"
#include "ui/window/module.h"
#include "ui/window/screen_info.h"
#include "ui/window/studio_arrangement.h"
#include "ui/window/workspace_layouts.h"

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QSet>
#include <QStringList>
#include <QVariantAnimation>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

namespace tx {

class Defaults;
class EditorDocument;
class ModuleWindow;
class Scheduler;

class Workspace : public QObject {
    Q_OBJECT
public:
    static inline const QString undockedKey = QStringLiteral("tx.undocked");
    static inline const QString inspectorHiddenKey = QStringLiteral("tx.inspectorHidden");
    static inline const QString workspacesKey = WorkspaceLayouts::workspacesKey;
    static inline const QString startupKey = WorkspaceLayouts::startupKey;
    static inline const QString moduleFramePrefix = QStringLiteral("tx.moduleFrame.");
    static inline const QString studioLayoutKey = QStringLiteral("tx.studioLayout211");
    static inline const QString mixerDockedKey = QStringLiteral("tx.mixerDocked");
    // Main window height, in points, when it serves as the studio bar.
    static constexpr double studioBarHeight = 176;
    // The compact layout's panel sizes, copied into saved layouts.
    static const QStringList& sizeKeys() { return WorkspaceLayouts::sizeKeys(); }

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
        // The editor model the workspace serves: its status line takes the workspace's messages,
        // and the studio bar makes room for its credits screen. Null: no model, so no module
        // window undocks and no client viewer opens. Guarded: the workspace may outlive it.
        QPointer<EditorDocument> model;
        // Shows or hides the mixer docked under the timeline in every timeline there is (the
        // studio mode hides it on a screen too low for it); null: the stored setting alone.
        std::function<void(bool docked)> dockMixer;

        // Every member once, for the composition root's check: req for a hook the root connects, opt
        // for a member whose null stands for the default named above.
        template <class V> friend void hookMembers(V& v, const Services& s)
        {
            v.req("screens", s.screens);
            v.opt("scheduler", s.scheduler);
            v.req("buttonsDown", s.buttonsDown);
            v.req("moduleContent", s.moduleContent);
            v.req("clientContent", s.clientContent);
            v.req("resetPanelPositions", s.resetPanelPositions);
            v.req("askSaveName", s.askSaveName);
            v.req("animates", s.animates);
            v.req("model", s.model);
            v.req("dockMixer", s.dockMixer);
        }
    };

    // Length of an animated move or size change.
    static constexpr int animationMs = WindowMover::animationMs;

    explicit Workspace(Defaults& defaults, QObject* parent = nullptr);
    ~Workspace() override;
    void setServices(Services services);
    const Services& services() const { return services_; }

    // The parts behind the face.
    StudioArrangement& studio() { return *studio_; }
    const StudioArrangement& studio() const { return *studio_; }
    const WorkspaceLayouts& layouts() const { return layouts_; }

    const QSet<Module>& undocked() const { return studio_->undocked(); }
    // Sets the undocked set without opening or closing windows.
    void setUndocked(const QSet<Module>& modules) { studio_->setUndocked(modules); }
    bool inspectorHidden() const { return studio_->inspectorHidden(); }
    // Stores the value on every assignment, also an unchanged one, and hides or shows the
    // inspector's module window.
    void setInspectorHidden(bool hidden) { studio_->setInspectorHidden(hidden); }
    const QStringList& workspaceNames() const { return layouts_.names(); }
    const std::optional<QString>& startupWorkspace() const { return layouts_.startup(); }
    // None removes the stored key.
    void setStartupWorkspace(const std::optional<QString>& name);

    bool isStudio() const { return studio_->isStudio(); }
    bool isDocked(Module module) const { return studio_->isDocked(module); }

    QWidget* mainWindow() const { return studio_->mainWindow(); }
    void setMainWindow(QWidget* window) { studio_->setMainWindow(window); }
    bool terminating() const { return studio_->terminating(); }
    bool placing() const { return studio_->placing(); }
    const std::optional<QRectF>& compactFrame() const { return studio_->compactFrame(); }
    // The module window of an undocked module; null when docked.
    QWidget* window(Module module) const { return studio_->window(module); }
    std::optional<Module> moduleOf(const QWidget* window) const { return studio_->moduleOf(window); }

    // Opens the module's window: the given frame (y up), else its stored one, else its default.
    void undock(Module module, const std::optional<QRectF>& frame = std::nullopt)
    {
        studio_->undock(module, frame);
    }
    // Closes the module's window and brings the module back into the main window.
    void dock(Module module) { studio_->dock(module); }
    void toggle(Module module) { studio_->toggle(module); }
    void studioMode() { studio_->studioMode(); }
    void compactMode() { studio_->compactMode(); }
    void arrangeStudio() { studio_->arrangeStudio(); }
    void placeStudioBar() { studio_->placeStudioBar(); }
    void bringAllForward() { studio_->bringAllForward(); }
    void resetLayout() { studio_->resetLayout(); }
    void makeRoom(bool forOverlay) { studio_->makeRoom(forOverlay); }
    // At launch, once the main window is known: the startup layout, else the undocked list.
    void restore();

    QRectF defaultFrame(Module module) const { return studio_->defaultFrame(module); }
    QRectF studioFrame(Module module) const { return studio_->studioFrame(module); }
    bool mixerDocked() const { return studio_->mixerDocked(); }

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
    void closeClientViewer() { client_.close(); }
    bool clientViewerOpen() const { return client_.isOpen(); }
    QWidget* clientWindow() const { return client_.window(); }

    // Writes the raw values of the undocked modules under "tx.undocked".
    void persist() { studio_->persist(); }
    // The application is about to quit: every module window's frame is stored, closing module
    // windows no longer docks them, and the undocked list stays as it is for the next launch.
    void appWillTerminate() { studio_->appWillTerminate(); }

    // A window's frame in y-up space (where a move under way ends), and placing one there at once
    // or, where the services allow it, as an animated move whose last frame is exact.
    QRectF frameOf(const QWidget* window) const { return studio_->mover().frameOf(window); }
    void setFrame(QWidget* window, const QRectF& frame) const { studio_->mover().setFrame(window, frame); }
    void animateFrame(QWidget* window, const QRectF& frame) const
    {
        studio_->mover().animateFrame(window, frame);
    }
    // The animated move of a window under way, or null.
    QVariantAnimation* moving(const QWidget* window) const { return studio_->mover().moving(window); }

    // Events of the module windows.
    void windowWillClose(ModuleWindow* window) { studio_->windowWillClose(window); }
    void windowDidMove(ModuleWindow* window) { studio_->windowDidMove(window); }
    void windowDidResize(ModuleWindow* window) { studio_->windowDidResize(window); }

signals:
    void changed();

private:
    Scheduler& scheduler() const;

    Services services_;
    WorkspaceLayouts layouts_;
    ClientViewerHost client_;
    // Declared last: its windows go first, while the services they call still stand.
    std::unique_ptr<StudioArrangement> studio_;
};

} // namespace tx
