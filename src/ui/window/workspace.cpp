#include "ui/window/workspace.h"

#include "editor/editor_model.h"
#include "platform/sys/defaults.h"
#include "platform/sys/scheduler.h"
#include "ui/panels/panel_geometry.h"
#include "ui/window/client_viewer.h"
#include "ui/window/module_window.h"
#include "ui/window/save_layout_prompt.h"
#include "ui/window/studio_geometry.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <nlohmann/json.hpp>

namespace tx {

namespace {

Workspace* installed = nullptr;

namespace G = StudioGeometry;

void setStatus(const QString& text)
{
    if (EditorModel* model = EditorModel::shared())
        model->setStatus(text);
}

// Blanks and tabs at either end go; line breaks stay.
QString trimBlanks(const QString& text)
{
    auto blank = [](QChar c) { return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; };
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && blank(text[from]))
        ++from;
    while (to > from && blank(text[to - 1]))
        --to;
    return text.mid(from, to - from);
}

// The shortest text that reads back to the same number; a whole number keeps one decimal.
QString decimalText(double v)
{
    QString text = QString::number(v, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e'))
        && !text.contains(QLatin1Char('n')) && !text.contains(QLatin1Char('i')))
        text += QStringLiteral(".0");
    return text;
}

// The whole text as a decimal number; a blank or any other character around it makes it unreadable.
std::optional<double> readDecimal(const QString& text)
{
    if (text.isEmpty() || text.front().isSpace() || text.back().isSpace())
        return std::nullopt;
    bool ok = false;
    const double v = QLocale::c().toDouble(text, &ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

QStringList sortedKeys(const nlohmann::json& store)
{
    QStringList names;
    if (store.is_object())
        for (auto it = store.begin(); it != store.end(); ++it)
            names.append(QString::fromStdString(it.key()));
    // Plain character-code order: capitals before small letters.
    std::sort(names.begin(), names.end(),
        [](const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseSensitive) < 0; });
    return names;
}

} // namespace

const QStringList& Workspace::sizeKeys()
{
    static const QStringList keys {
        QStringLiteral("tx.browserW"), QStringLiteral("tx.inspectorW"), QStringLiteral("tx.splitFrac")};
    return keys;
}

Workspace::Workspace(Defaults& defaults, QObject* parent)
    : QObject(parent)
    , defaults_(defaults)
{
    inspectorHidden_ = defaults_.boolValue(inspectorHiddenKey).value_or(false);
    startupWorkspace_ = defaults_.string(startupKey);
    workspaceNames_ = sortedKeys(defaults_.value(workspacesKey));
}

Workspace::~Workspace()
{
    if (installed == this)
        installed = nullptr;
    if (dockCheck_)
        scheduler().cancel(dockCheck_);
    for (std::uint64_t handle : std::as_const(frameSaves_))
        scheduler().cancel(handle);
    for (const QPointer<ModuleWindow>& w : std::as_const(windows_))
        if (w) {
            w->detach();
            delete w.data();
        }
    delete clientWindow_.data();
    // Windows closed but not yet deleted: their views observe the editor model, which may be gone
    // by the time the event loop would have deleted them.
    for (const QPointer<QWidget>& w : std::as_const(retired_))
        delete w.data();
}

void Workspace::retire(QWidget* window)
{
    moving_.remove(window);
    animatedTo_.remove(window);
    retired_.removeAll(nullptr);
    retired_.append(window);
    // A window may be closed from a key inside it: it goes once that key's click has returned.
    window->deleteLater();
}

Workspace& Workspace::shared()
{
    if (installed)
        return *installed;
    static Workspace* workspace = new Workspace(Defaults::standard());
    return *workspace;
}

void Workspace::setShared(Workspace* workspace)
{
    installed = workspace;
}

void Workspace::setServices(Services services)
{
    services_ = std::move(services);
}

Scheduler& Workspace::scheduler() const
{
    return services_.scheduler ? *services_.scheduler : Scheduler::main();
}

void Workspace::setUndocked(const QSet<Module>& modules)
{
    undocked_ = modules;
    persist();
    emit changed();
}

void Workspace::setInspectorHidden(bool hidden)
{
    inspectorHidden_ = hidden;
    defaults_.setBool(inspectorHiddenKey, hidden);
    if (QWidget* w = window(Module::inspector)) {
        if (hidden)
            w->hide();
        else {
            // Back in front, without taking the keyboard focus.
            w->show();
            w->raise();
        }
    }
    emit changed();
}

void Workspace::setStartupWorkspace(const std::optional<QString>& name)
{
    startupWorkspace_ = name;
    if (name)
        defaults_.setString(startupKey, *name);
    else
        defaults_.remove(startupKey);
    emit changed();
}

void Workspace::setWorkspaceNames(QStringList names)
{
    workspaceNames_ = std::move(names);
    emit changed();
}

QWidget* Workspace::window(Module module) const
{
    return windows_.value(module).data();
}

std::optional<Module> Workspace::moduleOf(const QWidget* window) const
{
    for (auto it = windows_.cbegin(); it != windows_.cend(); ++it)
        if (window && it.value().data() == window)
            return it.key();
    return std::nullopt;
}

bool Workspace::mixerDocked() const
{
    // A missing key or one that holds no Boolean counts as docked.
    return defaults_.boolValue(mixerDockedKey).value_or(true);
}

// --- screens and frames ---

QList<ScreenInfo> Workspace::screens() const
{
    return services_.screens ? services_.screens() : desktopScreens();
}

QList<ScreenInfo> Workspace::desktopScreens()
{
    QList<QScreen*> all = QGuiApplication::screens();
    if (QScreen* primary = QGuiApplication::primaryScreen()) {
        all.removeAll(primary);
        all.prepend(primary);
    }
    QList<ScreenInfo> out;
    for (QScreen* s : all)
        out.append({s->name(), QRectF(s->geometry()), QRectF(s->availableGeometry())});
    return out;
}

double Workspace::primaryBottom() const
{
    const QList<ScreenInfo> all = screens();
    // The y-up origin is the primary screen's bottom left.
    return all.isEmpty() ? 0 : all.first().frame.bottom();
}

QRectF Workspace::frameOf(const QWidget* window) const
{
    if (const QVariantAnimation* a = moving(window))
        return PanelGeometry::flipped(QRectF(a->endValue().toRect()), primaryBottom());
    return PanelGeometry::flipped(QRectF(window->geometry()), primaryBottom());
}

void Workspace::setFrame(QWidget* window, const QRectF& frame) const
{
    if (QVariantAnimation* a = moving(window))
        a->stop();
    window->setGeometry(PanelGeometry::flipped(frame, primaryBottom()).toRect());
}

QVariantAnimation* Workspace::moving(const QWidget* window) const
{
    QVariantAnimation* a = moving_.value(window);
    return a && a->state() == QAbstractAnimation::Running ? a : nullptr;
}

bool Workspace::placedByAnimation(const QWidget* window) const
{
    if (moving(window))
        return true;
    const auto it = animatedTo_.constFind(window);
    if (it == animatedTo_.cend())
        return false;
    if (window->geometry() == *it)
        return true;
    animatedTo_.remove(window);
    return false;
}

void Workspace::animateFrame(QWidget* window, const QRectF& frame) const
{
    const QRect to = PanelGeometry::flipped(frame, primaryBottom()).toRect();
    if (!services_.animates || !services_.animates() || !window->isVisible() || window->geometry() == to) {
        setFrame(window, frame);
        return;
    }
    if (QVariantAnimation* running = moving(window))
        running->stop();
    auto* a = new QVariantAnimation(window);
    a->setDuration(animationMs);
    a->setEasingCurve(QEasingCurve::InOutQuad);
    a->setStartValue(window->geometry());
    a->setEndValue(to);
    QPointer<QWidget> target(window);
    connect(a, &QVariantAnimation::valueChanged, window, [target](const QVariant& v) {
        if (target)
            target->setGeometry(v.toRect());
    });
    // The last frame is set exactly, whatever the steps rounded to.
    connect(a, &QVariantAnimation::finished, window, [target, to] {
        if (target)
            target->setGeometry(to);
    });
    moving_.insert(window, a);
    animatedTo_.insert(window, to);
    a->start(QAbstractAnimation::DeleteWhenStopped);
}

std::optional<QRectF> Workspace::mainScreenVisible() const
{
    const QList<ScreenInfo> all = screens();
    if (all.isEmpty())
        return std::nullopt;
    return PanelGeometry::flipped(all.first().visible, primaryBottom());
}

std::optional<QRectF> Workspace::homeVisible() const
{
    const QList<ScreenInfo> all = screens();
    if (mainWindow_) {
        const QPointF centre = QRectF(mainWindow_->geometry()).center();
        for (const ScreenInfo& s : all)
            if (s.frame.contains(centre))
                return PanelGeometry::flipped(s.visible, primaryBottom());
    }
    return mainScreenVisible();
}

bool Workspace::onSomeScreen(const QRectF& frame) const
{
    const double bottom = primaryBottom();
    for (const ScreenInfo& s : screens())
        if (frame.intersects(PanelGeometry::flipped(s.visible, bottom)))
            return true;
    return false;
}

QRectF Workspace::defaultFrame(Module module) const
{
    return G::defaultFrame(module, homeVisible().value_or(G::noScreen()));
}

QRectF Workspace::studioFrame(Module module) const
{
    const QList<ScreenInfo> all = screens();
    const double bottom = primaryBottom();
    const QRectF home = homeVisible().value_or(G::noScreen());
    std::optional<QRectF> other;
    for (const ScreenInfo& s : all) {
        const QRectF v = PanelGeometry::flipped(s.visible, bottom);
        if (v != home) {
            other = v;
            break;
        }
    }
    return G::studioFrame(module, home, other, mixerDocked());
}

void Workspace::saveFrame(Module module)
{
    if (QWidget* w = window(module))
        defaults_.setString(
            moduleFramePrefix + Modules::rawValue(module), PanelGeometry::rectText(frameOf(w)));
}

void Workspace::front(QWidget* window) const
{
    window->show();
    window->raise();
    window->activateWindow();
}

void Workspace::shrinkMainToBar()
{
    if (mainWindow_)
        animateFrame(mainWindow_, G::barInside(frameOf(mainWindow_)));
}

void Workspace::growMainFromBar()
{
    if (mainWindow_ && frameOf(mainWindow_).height() < G::barLimit)
        animateFrame(mainWindow_, compactFrame_.value_or(G::fallbackCompactFrame()));
}

// --- docking ---

void Workspace::undock(Module module, const std::optional<QRectF>& frame)
{
    if (window(module) || !EditorModel::shared())
        return;
    if (undocked_.isEmpty() && mainWindow_)
        compactFrame_ = frameOf(mainWindow_);
    auto* w = new ModuleWindow(module, *this);
    if (services_.moduleContent)
        w->setContent(services_.moduleContent(module, w));
    placing_ = true;
    QRectF f = frame.value_or(G::noScreen());
    if (!frame) {
        const std::optional<QString> stored = defaults_.string(moduleFramePrefix + Modules::rawValue(module));
        f = stored ? PanelGeometry::rectFromText(*stored) : defaultFrame(module);
    }
    if (!onSomeScreen(f))
        f = defaultFrame(module);
    if (module == Module::timeline)
        f = G::withTimelineLeast(f, mixerDocked());
    setFrame(w, f);
    placing_ = false;
    windows_.insert(module, w);
    undocked_.insert(module);
    saveFrame(module);
    persist();
    if (module == Module::inspector && inspectorHidden_)
        w->hide();
    else
        front(w);
    if (isStudio())
        shrinkMainToBar();
    emit changed();
}

void Workspace::forget(Module module)
{
    windows_.remove(module);
    undocked_.remove(module);
    persist();
    if (const std::uint64_t handle = frameSaves_.take(module))
        scheduler().cancel(handle);
}

void Workspace::dock(Module module)
{
    if (!undocked_.contains(module))
        return;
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
    emit changed();
}

void Workspace::toggle(Module module)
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

void Workspace::studioMode()
{
    if (mainWindow_ && undocked_.isEmpty())
        compactFrame_ = frameOf(mainWindow_);
    setInspectorHidden(false);
    for (Module m : Modules::allCases())
        if (isDocked(m))
            undock(m, studioFrame(m));
    placeStudioBar();
}

void Workspace::compactMode()
{
    for (Module m : Modules::allCases())
        if (!isDocked(m))
            dock(m);
    if (mainWindow_) {
        animateFrame(mainWindow_, compactFrame_.value_or(frameOf(mainWindow_)));
        front(mainWindow_);
    }
}

void Workspace::arrangeStudio()
{
    placing_ = true;
    for (Module m : Modules::allCases())
        if (QWidget* w = window(m)) {
            animateFrame(w, studioFrame(m));
            saveFrame(m);
        }
    placing_ = false;
    placeStudioBar();
    bringAllForward();
}

void Workspace::placeStudioBar()
{
    if (!isStudio() || overlayRestoreFrame_ || !mainWindow_)
        return;
    const std::optional<QRectF> v = homeVisible();
    if (!v)
        return;
    const QRectF bar = G::studioBar(*v);
    animateFrame(mainWindow_, bar);
    placing_ = true;
    for (Module m : Modules::allCases())
        if (QWidget* w = window(m))
            if (const std::optional<QRectF> shorter = G::belowBar(frameOf(w), bar)) {
                setFrame(w, *shorter);
                saveFrame(m);
            }
    placing_ = false;
}

void Workspace::bringAllForward()
{
    for (Module m : Modules::allCases()) {
        QWidget* w = window(m);
        if (!w || (m == Module::inspector && inspectorHidden_))
            continue;
        if (w->isMinimized())
            w->showNormal();
        w->show();
        w->raise();
    }
    if (mainWindow_)
        front(mainWindow_);
}

void Workspace::resetLayout()
{
    // Docking stores each window's frame, so the frames are forgotten after it.
    compactMode();
    for (Module m : Modules::allCases())
        defaults_.remove(moduleFramePrefix + Modules::rawValue(m));
    setInspectorHidden(false);
    if (mainWindow_)
        if (const std::optional<QRectF> v = mainScreenVisible())
            animateFrame(mainWindow_, G::resetFrame(*v));
    if (services_.resetPanelPositions)
        services_.resetPanelPositions();
}

void Workspace::makeRoom(bool forOverlay)
{
    if (!mainWindow_)
        return;
    if (forOverlay) {
        if (!isStudio() || overlayRestoreFrame_)
            return;
        const std::optional<QRectF> v = homeVisible();
        if (!v)
            return;
        overlayRestoreFrame_ = frameOf(mainWindow_);
        animateFrame(mainWindow_, G::overlayFrame(*v));
        front(mainWindow_);
        return;
    }
    if (!overlayRestoreFrame_)
        return;
    const QRectF back = *overlayRestoreFrame_;
    overlayRestoreFrame_.reset();
    if (isStudio())
        animateFrame(mainWindow_, back);
}

void Workspace::restore()
{
    if (startupWorkspace_ && workspaceNames_.contains(*startupWorkspace_)) {
        const QString name = *startupWorkspace_;
        QPointer<Workspace> self(this);
        scheduler().after(G::startupDelay, [self, name] {
            if (self)
                self->loadWorkspace(name);
        });
        return;
    }
    for (const QString& raw : defaults_.stringList(undockedKey).value_or(QStringList()))
        if (const std::optional<Module> m = Modules::fromRawValue(raw))
            undock(*m);
    if (!isStudio())
        return;
    QPointer<Workspace> self(this);
    scheduler().post([self] {
        if (!self)
            return;
        if (self->defaults_.boolValue(studioLayoutKey) != true) {
            self->defaults_.setBool(studioLayoutKey, true);
            self->arrangeStudio();
        }
        self->placeStudioBar();
        if (EditorModel* model = EditorModel::shared(); model && model->showCredits())
            self->makeRoom(true);
    });
}

void Workspace::persist()
{
    QStringList raw;
    for (Module m : Modules::allCases())
        if (undocked_.contains(m))
            raw.append(Modules::rawValue(m));
    defaults_.setStringList(undockedKey, raw);
}

void Workspace::appWillTerminate()
{
    terminating_ = true;
    for (Module m : Modules::allCases())
        saveFrame(m);
}

// --- events of the module windows ---

void Workspace::windowWillClose(ModuleWindow* w)
{
    const std::optional<Module> m = moduleOf(w);
    if (!m || terminating_)
        return;
    saveFrame(*m);
    forget(*m);
    retire(w);
    growMainFromBar();
    emit changed();
}

void Workspace::windowDidMove(ModuleWindow* w)
{
    const std::optional<Module> m = moduleOf(w);
    if (!m || placing_ || placedByAnimation(w))
        return;
    saveFrame(*m);
    if (dockCheck_)
        scheduler().cancel(dockCheck_);
    // The window manager holds the pointer during a title-bar drag, so the check waits for the
    // moves to stop rather than for the button's release.
    QPointer<Workspace> self(this);
    QPointer<ModuleWindow> window(w);
    const Module module = *m;
    dockCheck_ = scheduler().after(G::dockCheckDelay, [self, window, module] {
        if (!self)
            return;
        self->dockCheck_ = 0;
        QWidget* main = self->mainWindow_;
        if (!window || !main || self->moduleOf(window) != module)
            return;
        const bool held = self->services_.buttonsDown ? self->services_.buttonsDown()
                                                      : QGuiApplication::mouseButtons() != Qt::NoButton;
        if (held)
            return;
        if (main->isVisible() && self->frameOf(main).contains(G::probePoint(self->frameOf(window))))
            self->dock(module);
    });
}

void Workspace::windowDidResize(ModuleWindow* w)
{
    const std::optional<Module> m = moduleOf(w);
    if (!m || placing_ || placedByAnimation(w))
        return;
    // No event marks the end of a live resize here: the frame is kept once the sizes settle.
    if (const std::uint64_t handle = frameSaves_.take(*m))
        scheduler().cancel(handle);
    QPointer<Workspace> self(this);
    const Module module = *m;
    frameSaves_.insert(module, scheduler().after(G::frameSaveDelay, [self, module] {
        if (!self)
            return;
        self->frameSaves_.remove(module);
        self->saveFrame(module);
    }));
}

// --- saved layouts ---

void Workspace::saveWorkspace(const QString& typed)
{
    const QString name = trimBlanks(typed);
    if (name.isEmpty())
        return;
    nlohmann::json store = defaults_.value(workspacesKey);
    if (!store.is_object())
        store = nlohmann::json::object();
    nlohmann::json record = nlohmann::json::object();
    QStringList raw;
    for (Module m : Modules::allCases())
        if (undocked_.contains(m))
            raw.append(Modules::rawValue(m));
    record["undocked"] = raw.join(QLatin1Char(',')).toStdString();
    record["inspectorHidden"] = inspectorHidden_ ? "1" : "0";
    if (mainWindow_) {
        // The way back from the studio bar, not the bar itself.
        const QRectF main = isStudio() && compactFrame_ ? *compactFrame_ : frameOf(mainWindow_);
        record["main"] = PanelGeometry::rectText(main).toStdString();
    }
    for (Module m : Modules::allCases())
        if (QWidget* w = window(m))
            record[Modules::rawValue(m).toStdString()] = PanelGeometry::rectText(frameOf(w)).toStdString();
    for (const QString& key : sizeKeys())
        if (const std::optional<double> v = defaults_.number(key))
            record[key.toStdString()] = decimalText(*v).toStdString();
    store[name.toStdString()] = record;
    defaults_.setValue(workspacesKey, store);
    setWorkspaceNames(sortedKeys(store));
    setStatus(QStringLiteral("Saved the workspace \"") + name + QStringLiteral("\"."));
}

void Workspace::loadWorkspace(const QString& name)
{
    const nlohmann::json store = defaults_.value(workspacesKey);
    if (!store.is_object() || !store.contains(name.toStdString()))
        return;
    const nlohmann::json& record = store.at(name.toStdString());
    if (!record.is_object())
        return;
    QHash<QString, QString> fields;
    for (auto it = record.begin(); it != record.end(); ++it) {
        if (!it.value().is_string())
            return;
        fields.insert(
            QString::fromStdString(it.key()), QString::fromStdString(it.value().get<std::string>()));
    }

    QSet<Module> target;
    for (const QString& piece :
        fields.value(QStringLiteral("undocked")).split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (const std::optional<Module> m = Modules::fromRawValue(piece))
            target.insert(*m);
    for (Module m : Modules::allCases())
        if (!isDocked(m) && !target.contains(m))
            dock(m);
    const QString mainKey = QStringLiteral("main");
    std::optional<QRectF> savedMain;
    if (fields.contains(mainKey) && mainWindow_) {
        savedMain = PanelGeometry::rectFromText(fields.value(mainKey));
        compactFrame_ = savedMain;
        if (target.size() != Modules::allCases().size())
            setFrame(mainWindow_, *savedMain);
    }
    for (Module m : Modules::allCases()) {
        if (!target.contains(m))
            continue;
        const QString raw = Modules::rawValue(m);
        const std::optional<QRectF> frame = fields.contains(raw)
            ? std::optional<QRectF>(PanelGeometry::rectFromText(fields.value(raw)))
            : std::nullopt;
        if (QWidget* w = window(m)) {
            if (frame) {
                placing_ = true;
                setFrame(w, *frame);
                placing_ = false;
            }
        } else {
            undock(m, frame);
        }
    }
    // Undocking the first module remembers the current frame; the layout's own way back wins.
    if (savedMain)
        compactFrame_ = savedMain;
    setInspectorHidden(fields.value(QStringLiteral("inspectorHidden")) == QLatin1String("1"));
    for (const QString& key : sizeKeys())
        if (fields.contains(key))
            if (const std::optional<double> v = readDecimal(fields.value(key)))
                defaults_.setNumber(key, *v);
    if (isStudio())
        shrinkMainToBar();
    setStatus(QStringLiteral("Layout \"") + name + QStringLiteral("\" loaded."));
    emit changed();
}

void Workspace::deleteWorkspace(const QString& name)
{
    nlohmann::json store = defaults_.value(workspacesKey);
    if (!store.is_object())
        store = nlohmann::json::object();
    store.erase(name.toStdString());
    if (startupWorkspace_ == name)
        setStartupWorkspace(std::nullopt);
    defaults_.setValue(workspacesKey, store);
    setWorkspaceNames(sortedKeys(store));
}

void Workspace::promptSave()
{
    const std::optional<SaveAnswer> answer
        = services_.askSaveName ? services_.askSaveName() : SaveLayoutPrompt::ask(mainWindow_);
    if (!answer)
        return;
    const QString name = trimBlanks(answer->name);
    if (name.isEmpty())
        return;
    saveWorkspace(name);
    if (answer->everyTime)
        setStartupWorkspace(name);
}

// --- client viewer ---

void Workspace::openClientViewer(const ScreenInfo& screen)
{
    closeClientViewer();
    if (!EditorModel::shared())
        return;
    QPointer<Workspace> self(this);
    auto* w = new ClientViewer([self] {
        if (self)
            self->closeClientViewer();
    });
    if (services_.clientContent)
        w->setContent(services_.clientContent(w));
    w->setGeometry(screen.frame.toRect());
    front(w);
    clientWindow_ = w;
    setStatus(QStringLiteral("Client viewer is on ") + screen.name
        + QStringLiteral(". Press Esc there (or Window › Close Client Viewer) to close it."));
}

void Workspace::closeClientViewer()
{
    QWidget* w = clientWindow_;
    if (!w)
        return;
    clientWindow_ = nullptr;
    w->close();
    retire(w);
}

} // namespace tx
