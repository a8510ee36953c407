/*
 * Moves modules between the main window and windows of their own, and stores the outcome in the
 * defaults. undock() and dock() do this for one module; the wider operations loop over the modules
 * with them and then place the main window. undock() and forget() change the set undocked_ and the
 * table windows_ together, while setUndocked() changes the set alone. Events of the module windows
 * come back through three handlers, which use placing_ and the mover to tell the user's moves from
 * the arrangement's own. Delayed steps run on the scheduler and check alive_ first.
 */
#include "ui/window/studio_arrangement.h"

#include "editor/editor_document.h"
#include "platform/sys/defaults.h"
#include "platform/sys/scheduler.h"
#include "ui/panels/panel_geometry.h"
#include "ui/window/module_window.h"
#include "ui/window/studio_geometry.h"
#include "ui/window/workspace.h"

#include <QGuiApplication>

namespace tx {

namespace G = StudioGeometry;

// The undocked set starts empty and is filled by restore() or setUndocked(). `changed` must hold a
// function, as it is called without a check; `workspace` and `defaults` are kept by reference and
// must outlive this object.
StudioArrangement::StudioArrangement(Workspace& workspace, Defaults& defaults, std::function<void()> changed)
    : workspace_(workspace)
    , defaults_(defaults)
    , changed_(std::move(changed))
    , mover_([&workspace] { return workspace.screens(); },
          [&workspace] { return workspace.services().animates && workspace.services().animates(); })
    , inspectorHidden_(defaults.boolValue(Workspace::inspectorHiddenKey).value_or(false))
{
}

StudioArrangement::~StudioArrangement()
{
    if (dockCheck_)
        scheduler().cancel(dockCheck_);
    for (std::uint64_t handle : std::as_const(frameSaves_))
        scheduler().cancel(handle);
    for (const QPointer<ModuleWindow>& w : std::as_const(windows_))
        if (w) {
            w->detach();
            delete w.data();
        }
    // Windows closed but not yet deleted: their views observe the editor model, which may be gone
    // by the time the event loop would have deleted them.
    for (const QPointer<QWidget>& w : std::as_const(retired_))
        delete w.data();
}

void StudioArrangement::retire(QWidget* window)
{
    mover_.forget(window);
    // Drops the pointers that Qt cleared when their windows were deleted, so the list does not
    // grow with each closing.
    retired_.removeAll(nullptr);
    retired_.append(window);
    // A window may be closed from a key inside it: it goes once that key's click has returned.
    window->deleteLater();
}

Scheduler& StudioArrangement::scheduler() const
{
    Scheduler* s = workspace_.services().scheduler;
    return s ? *s : Scheduler::main();
}

void StudioArrangement::setUndocked(const QSet<Module>& modules)
{
    undocked_ = modules;
    persist();
    changed_();
}

void StudioArrangement::setInspectorHidden(bool hidden)
{
    inspectorHidden_ = hidden;
    defaults_.setBool(Workspace::inspectorHiddenKey, hidden);
    if (QWidget* w = window(Module::inspector)) {
        if (hidden)
            w->hide();
        else {
            // Back in front, without taking the keyboard focus.
            w->show();
            w->raise();
        }
    }
    changed_();
}

QWidget* StudioArrangement::window(Module module) const
{
    // Null for a docked module and also for a window deleted elsewhere, since the table holds
    // QPointers.
    return windows_.value(module).data();
}

std::optional<Module> StudioArrangement::moduleOf(const QWidget* window) const
{
    // Without the test of `window`, a null argument would match an entry whose window is already
    // gone.
    for (auto it = windows_.cbegin(); it != windows_.cend(); ++it)
        if (window && it.value().data() == window)
            return it.key();
    return std::nullopt;
}

bool StudioArrangement::mixerDocked() const
{
    // A missing key or one that holds no Boolean counts as docked.
    return defaults_.boolValue(Workspace::mixerDockedKey).value_or(true);
}

// --- screens and frames ---

std::optional<QRectF> StudioArrangement::mainScreenVisible() const
{
    const QList<ScreenInfo> all = mover_.screens();
    if (all.isEmpty())
        return std::nullopt;
    return PanelGeometry::flipped(all.first().visible, mover_.primaryBottom());
}

std::optional<QRectF> StudioArrangement::homeVisible() const
{
    if (mainWindow_) {
        // The centre is compared in Qt's y-down space, where both the geometry and the screen
        // frames are given; only the result is flipped. A centre on no screen falls back to the
        // first one.
        const QPointF centre = QRectF(mainWindow_->geometry()).center();
        for (const ScreenInfo& s : mover_.screens())
            if (s.frame.contains(centre))
                return PanelGeometry::flipped(s.visible, mover_.primaryBottom());
    }
    return mainScreenVisible();
}

bool StudioArrangement::onSomeScreen(const QRectF& frame) const
{
    const double bottom = mover_.primaryBottom();
    // Overlap by a strip is enough; a frame that merely touches a screen's edge does not count.
    for (const ScreenInfo& s : mover_.screens())
        if (frame.intersects(PanelGeometry::flipped(s.visible, bottom)))
            return true;
    return false;
}

QRectF StudioArrangement::defaultFrame(Module module) const
{
    return G::defaultFrame(module, homeVisible().value_or(G::noScreen()));
}

QRectF StudioArrangement::studioFrame(Module module) const
{
    const double bottom = mover_.primaryBottom();
    const QRectF home = homeVisible().value_or(G::noScreen());
    std::optional<QRectF> other;
    // The first screen whose visible frame differs from home serves as the second one, so a
    // mirrored screen with the same frame is passed over.
    for (const ScreenInfo& s : mover_.screens()) {
        const QRectF v = PanelGeometry::flipped(s.visible, bottom);
        if (v != home) {
            other = v;
            break;
        }
    }
    // Each tile holds a whole window, the window manager's decoration included.
    return G::studioFrame(module, home, other, mixerDocked(), mover_.decoration(mainWindow_),
        mover_.decoration(window(module)));
}

void StudioArrangement::saveFrame(Module module)
{
    // With no window open the stored frame stays as it was.
    if (QWidget* w = window(module))
        defaults_.setString(Workspace::moduleFramePrefix + Modules::rawValue(module),
            PanelGeometry::rectText(mover_.frameOf(w)));
}

void StudioArrangement::front(QWidget* window) const
{
    window->show();
    window->raise();
    window->activateWindow();
}

void StudioArrangement::shrinkMainToBar()
{
    if (mainWindow_)
        mover_.animateFrame(mainWindow_, G::barInside(mover_.frameOf(mainWindow_)));
}

void StudioArrangement::growMainFromBar()
{
    // A main window taller than the bar limit is left alone, so docking a further module does not
    // move one that has already grown back.
    if (mainWindow_ && mover_.frameOf(mainWindow_).height() < G::barLimit)
        mover_.animateFrame(mainWindow_, compactFrame_.value_or(G::fallbackCompactFrame()));
}

// --- docking ---

void StudioArrangement::undock(Module module, const std::optional<QRectF>& frame)
{
    if (window(module) || !workspace_.services().model)
        return;
    // Only the first undocking records the way back. Later ones would record a frame the user no
    // longer thinks of as the compact one, or the bar itself.
    if (undocked_.isEmpty() && mainWindow_)
        compactFrame_ = mover_.frameOf(mainWindow_);
    auto* w = new ModuleWindow(module, workspace_);
    if (const auto& content = workspace_.services().moduleContent)
        w->setContent(content(module, w));
    placing_ = true;
    QRectF f = frame.value_or(G::noScreen());
    if (!frame) {
        const std::optional<QString> stored
            = defaults_.string(Workspace::moduleFramePrefix + Modules::rawValue(module));
        const std::optional<QRectF> saved = stored ? PanelGeometry::frameFromText(*stored) : std::nullopt;
        f = saved.value_or(defaultFrame(module));
    }
    // A stored frame may belong to a screen that is gone: one at x 2000 with a single screen 1600
    // wide meets nothing, and the default frame takes its place.
    if (!onSomeScreen(f))
        f = defaultFrame(module);
    // With the mixer docked a timeline frame 380 high is raised to 458; without it the least is
    // 298 and the frame stays. The lower edge keeps its place and the top moves up.
    if (module == Module::timeline)
        f = G::withTimelineLeast(f, mixerDocked());
    mover_.setFrame(w, f);
    placing_ = false;
    // The entry is needed before saveFrame(), which finds the window through this table, and the
    // set must be changed before persist() and isStudio() read it.
    windows_.insert(module, w);
    undocked_.insert(module);
    saveFrame(module);
    persist();
    // A hidden inspector still has its window and counts as undocked; it is just not shown.
    if (module == Module::inspector && inspectorHidden_)
        w->hide();
    else
        front(w);
    if (isStudio())
        shrinkMainToBar();
    changed_();
}

void StudioArrangement::forget(Module module)
{
    windows_.remove(module);
    undocked_.remove(module);
    persist();
    // Left running, the old timer could fire after the module was reopened and remove the handle
    // of a newer one.
    if (const std::uint64_t handle = frameSaves_.take(module))
        scheduler().cancel(handle);
}

void StudioArrangement::dock(Module module)
{
    if (!undocked_.contains(module))
        return;
    // The pointer and the frame are both taken before forget() empties the entry. With the entry
    // gone, a close event reaching windowWillClose() finds no module, so the window is not retired
    // twice.
    ModuleWindow* w = windows_.value(module);
    saveFrame(module);
    forget(module);
    if (w) {
        w->detach();
        w->close();
        retire(w);
    }
    growMainFromBar();
    if (mainWindow_)
        front(mainWindow_);
    changed_();
}

void StudioArrangement::toggle(Module module)
{
    if (!isDocked(module)) {
        dock(module);
        return;
    }
    // The inspector's own key shows its window even when the docked inspector was hidden.
    if (module == Module::inspector)
        setInspectorHidden(false);
    undock(module);
}

void StudioArrangement::studioMode()
{
    if (mainWindow_ && undocked_.isEmpty())
        compactFrame_ = mover_.frameOf(mainWindow_);
    // The inspector is shown first, so that undock() does not hide its window, and the mixer is
    // settled before the loop because studioFrame() reads mixerDocked(). Modules already in
    // windows keep their frames, apart from what placeStudioBar() trims.
    setInspectorHidden(false);
    hideMixerWhereItCannotFit();
    for (Module m : Modules::allCases())
        if (isDocked(m))
            undock(m, studioFrame(m));
    placeStudioBar();
}

void StudioArrangement::hideMixerWhereItCannotFit()
{
    const std::optional<QRectF> v = homeVisible();
    if (!v || !mixerDocked())
        return;
    // The module windows are not open yet: their decoration is guessed from the main window's.
    if (G::holdsMixer(*v, mover_.decoration(mainWindow_), mover_.decoration(nullptr)))
        return;
    // Without this service the key is written directly, and mixerDocked() reads that same key. The
    // timeline's least height then drops from 458 to 298, which frees 160 for the upper row.
    if (const auto& dockMixer = workspace_.services().dockMixer)
        dockMixer(false);
    else
        defaults_.setBool(Workspace::mixerDockedKey, false);
    if (EditorDocument* model = workspace_.services().model)
        model->setStatus(mixerHiddenText);
}

void StudioArrangement::compactMode()
{
    for (Module m : Modules::allCases())
        if (!isDocked(m))
            dock(m);
    if (mainWindow_) {
        // With no compact frame recorded, the target is the window's present frame.
        mover_.animateFrame(mainWindow_, compactFrame_.value_or(mover_.frameOf(mainWindow_)));
        front(mainWindow_);
    }
}

void StudioArrangement::arrangeStudio()
{
    placing_ = true;
    for (Module m : Modules::allCases())
        if (QWidget* w = window(m)) {
            mover_.animateFrame(w, studioFrame(m));
            saveFrame(m);
        }
    placing_ = false;
    placeStudioBar();
    bringAllForward();
}

void StudioArrangement::placeStudioBar()
{
    // While overlayRestoreFrame_ is set the main window is enlarged for an overlay, and shrinking
    // it here would undo that.
    if (!isStudio() || overlayRestoreFrame_ || !mainWindow_)
        return;
    const std::optional<QRectF> v = homeVisible();
    if (!v)
        return;
    const QMargins barDecoration = mover_.decoration(mainWindow_);
    const QRectF bar = G::studioBar(*v, barDecoration);
    mover_.animateFrame(mainWindow_, bar);
    // Windows are measured against the bar with their decorations: a title bar is part of them.
    const QRectF barTile = G::around(bar, barDecoration);
    placing_ = true;
    for (Module m : Modules::allCases())
        if (QWidget* w = window(m)) {
            const QMargins decoration = mover_.decoration(w);
            // The comparison uses outer frames, and inside() takes the decoration off again. With
            // a title bar of 30 and no other border, a frame 500 high measures 530; cut to 480, it
            // is set to 450.
            if (const std::optional<QRectF> shorter
                = G::belowBar(G::around(mover_.frameOf(w), decoration), barTile)) {
                mover_.setFrame(w, G::inside(*shorter, decoration));
                saveFrame(m);
            }
        }
    placing_ = false;
}

void StudioArrangement::bringAllForward()
{
    for (Module m : Modules::allCases()) {
        QWidget* w = window(m);
        if (!w || (m == Module::inspector && inspectorHidden_))
            continue;
        // A call of show() alone would leave a minimized window minimized.
        if (w->isMinimized())
            w->showNormal();
        w->show();
        w->raise();
    }
    // The main window comes last so that it ends up in front with the keyboard focus.
    if (mainWindow_)
        front(mainWindow_);
}

void StudioArrangement::resetLayout()
{
    // Docking stores each window's frame, so the frames are forgotten after it.
    compactMode();
    for (Module m : Modules::allCases())
        defaults_.remove(Workspace::moduleFramePrefix + Modules::rawValue(m));
    setInspectorHidden(false);
    if (mainWindow_)
        if (const std::optional<QRectF> v = mainScreenVisible())
            mover_.animateFrame(mainWindow_, G::resetFrame(*v));
    if (const auto& reset = workspace_.services().resetPanelPositions)
        reset();
}

void StudioArrangement::makeRoom(bool forOverlay)
{
    if (!mainWindow_)
        return;
    if (forOverlay) {
        // The stored frame doubles as the flag for an open overlay. A second request must not
        // replace it with the enlarged frame.
        if (!isStudio() || overlayRestoreFrame_)
            return;
        const std::optional<QRectF> v = homeVisible();
        if (!v)
            return;
        overlayRestoreFrame_ = mover_.frameOf(mainWindow_);
        mover_.animateFrame(mainWindow_, G::overlayFrame(*v));
        front(mainWindow_);
        return;
    }
    if (!overlayRestoreFrame_)
        return;
    const QRectF back = *overlayRestoreFrame_;
    overlayRestoreFrame_.reset();
    // If a module was docked while the overlay was up, the main window is no longer the bar, so
    // the old bar frame is dropped.
    if (isStudio())
        mover_.animateFrame(mainWindow_, back);
}

void StudioArrangement::restore()
{
    // The whole list is read before the first undock(), which stores the set as it stands then,
    // with the later modules still absent. Names that match no module are skipped.
    for (const QString& raw : defaults_.stringList(Workspace::undockedKey).value_or(QStringList()))
        if (const std::optional<Module> m = Modules::fromRawValue(raw))
            undock(*m);
    if (!isStudio())
        return;
    // A posted step has no handle kept to cancel it, so this weak pointer is what stops it after
    // the arrangement is gone.
    std::weak_ptr<bool> alive = alive_;
    scheduler().post([this, alive] {
        if (alive.expired())
            return;
        // A missing key also counts as not true, so the tiling runs once; later launches keep the
        // stored frames and only place the bar.
        if (defaults_.boolValue(Workspace::studioLayoutKey) != true) {
            defaults_.setBool(Workspace::studioLayoutKey, true);
            arrangeStudio();
        }
        placeStudioBar();
        // Last, because placeStudioBar() does nothing once makeRoom() has recorded a frame to
        // return to.
        if (const EditorDocument* model = workspace_.services().model; model && model->showCredits())
            makeRoom(true);
    });
}

void StudioArrangement::persist()
{
    QStringList raw;
    // Walking the modules rather than the set gives the stored list a steady order, which QSet
    // does not.
    for (Module m : Modules::allCases())
        if (undocked_.contains(m))
            raw.append(Modules::rawValue(m));
    defaults_.setStringList(Workspace::undockedKey, raw);
}

void StudioArrangement::appWillTerminate()
{
    terminating_ = true;
    // Stored now, since a resize may still be waiting for its delayed save.
    for (Module m : Modules::allCases())
        saveFrame(m);
}

// --- saved layouts ---

SavedLayout StudioArrangement::capture() const
{
    SavedLayout layout;
    layout.undocked = undocked_;
    layout.inspectorHidden = inspectorHidden_;
    if (mainWindow_)
        // The way back from the studio bar, not the bar itself.
        layout.main = isStudio() && compactFrame_ ? *compactFrame_ : mover_.frameOf(mainWindow_);
    for (Module m : Modules::allCases())
        if (QWidget* w = window(m))
            layout.frames.insert(m, mover_.frameOf(w));
    // Sizes with no stored number are left out, and apply() then leaves those keys alone.
    for (const QString& key : WorkspaceLayouts::sizeKeys())
        if (const std::optional<double> v = defaults_.number(key))
            layout.sizes.append({key, *v});
    return layout;
}

void StudioArrangement::apply(const SavedLayout& layout)
{
    // Surplus windows are docked first, as docking may grow the main window, whose saved frame is
    // set afterwards.
    for (Module m : Modules::allCases())
        if (!isDocked(m) && !layout.undocked.contains(m))
            dock(m);
    std::optional<QRectF> savedMain;
    if (layout.main && mainWindow_) {
        savedMain = layout.main;
        compactFrame_ = savedMain;
        // For a full studio layout the saved frame is only the way back; the main window itself
        // becomes the bar.
        if (layout.undocked.size() != Modules::allCases().size())
            mover_.setFrame(mainWindow_, *savedMain);
    }
    for (Module m : Modules::allCases()) {
        if (!layout.undocked.contains(m))
            continue;
        const auto frame = layout.frames.constFind(m);
        if (QWidget* w = window(m)) {
            // An open window for which the layout has no frame stays where it is.
            if (frame != layout.frames.cend()) {
                placing_ = true;
                mover_.setFrame(w, *frame);
                placing_ = false;
            }
        } else {
            undock(m, frame != layout.frames.cend() ? std::optional<QRectF>(*frame) : std::nullopt);
        }
    }
    // Undocking the first module remembers the current frame; the layout's own way back wins.
    if (savedMain)
        compactFrame_ = savedMain;
    setInspectorHidden(layout.inspectorHidden);
    for (const auto& [key, value] : layout.sizes)
        defaults_.setNumber(key, value);
    // If every window was already open, no undock() ran to shrink the main window. On one that is
    // already the bar, barInside() yields the same frame.
    if (isStudio())
        shrinkMainToBar();
}

// --- events of the module windows ---

void StudioArrangement::windowWillClose(ModuleWindow* w)
{
    const std::optional<Module> m = moduleOf(w);
    // While quitting, the module must stay in the undocked set, or the next launch would not
    // reopen its window.
    if (!m || terminating_)
        return;
    saveFrame(*m);
    forget(*m);
    retire(w);
    growMainFromBar();
    changed_();
}

void StudioArrangement::windowDidMove(ModuleWindow* w)
{
    const std::optional<Module> m = moduleOf(w);
    // Without these tests the arrangement's own placement over the main window could be taken for
    // a drag and dock the module.
    if (!m || placing_ || mover_.placedByAnimation(w))
        return;
    saveFrame(*m);
    // One timer serves all module windows, and each move restarts it.
    if (dockCheck_)
        scheduler().cancel(dockCheck_);
    // The window manager holds the pointer during a title-bar drag, so the check waits for the
    // moves to stop rather than for the button's release.
    std::weak_ptr<bool> alive = alive_;
    QPointer<ModuleWindow> window(w);
    const Module module = *m;
    dockCheck_ = scheduler().after(G::dockCheckDelay, [this, alive, window, module] {
        if (!alive.expired())
            checkDock(window, module);
    });
}

void StudioArrangement::checkDock(QPointer<ModuleWindow> window, Module module)
{
    // This timer has fired, so its handle is dropped before anything else could cancel it.
    dockCheck_ = 0;
    QWidget* main = mainWindow_;
    // The window may have been deleted or its module docked during the delay; moduleOf() then
    // gives no value, which differs from `module`.
    if (!window || !main || moduleOf(window) != module)
        return;
    const auto& buttonsDown = workspace_.services().buttonsDown;
    const bool held = buttonsDown ? buttonsDown() : QGuiApplication::mouseButtons() != Qt::NoButton;
    // A pause in the middle of a drag must not dock the window.
    if (held)
        return;
    // One point near the top centre decides, not overlap: a frame at (200, 100) sized 400 by 500
    // is probed at x 400 and y 600 less the drop, with y up.
    if (main->isVisible() && mover_.frameOf(main).contains(G::probePoint(mover_.frameOf(window))))
        dock(module);
}

void StudioArrangement::windowDidResize(ModuleWindow* w)
{
    const std::optional<Module> m = moduleOf(w);
    if (!m || placing_ || mover_.placedByAnimation(w))
        return;
    // No event marks the end of a live resize here: the frame is kept once the sizes settle.
    if (const std::uint64_t handle = frameSaves_.take(*m))
        scheduler().cancel(handle);
    std::weak_ptr<bool> alive = alive_;
    const Module module = *m;
    frameSaves_.insert(module, scheduler().after(G::frameSaveDelay, [this, alive, module] {
        if (alive.expired())
            return;
        frameSaves_.remove(module);
        saveFrame(module);
    }));
}

} // namespace tx
