#include "ui/panels/panel_manager.h"

#include "audio/audio_edit_hooks.h"
#include "audio/audio_fx_operations.h"
#include "audio/audio_fx_values.h"
#include "audio/hvfx.h"
#include "editor/editor_model.h"
#include "editor/editor_services.h"
#include "editor/transition_preset_ref.h"
#include "effects/engines.h"
#include "platform/sys/defaults.h"
#include "ui/inspector/effect_params.h"
#include "ui/kit/screen_fit.h"
#include "ui/panels/floating_panel_view.h"
#include "ui/panels/panel_geometry.h"
#include "ui/theme/spacing.h"

#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

namespace tx {

// A panel's window: a tool window that tells its manager when the user moves or resizes it and
// when it closes.
class FloatingPanel : public QWidget {
public:
    FloatingPanel(PanelManager& manager)
        : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint)
        , manager_(manager)
    {
        setAttribute(Qt::WA_DeleteOnClose);
        // Panels stay up while another application is active.
        setAttribute(Qt::WA_MacAlwaysShowToolWindow);
        setMinimumSize(300, 200);
    }

    int level = PanelManager::floatingLevel;
    bool placing = false; // the manager is placing it: nothing to remember

protected:
    void moveEvent(QMoveEvent* event) override
    {
        QWidget::moveEvent(event);
        if (!placing)
            manager_.remember(this);
    }
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        if (!placing)
            manager_.remember(this);
    }
    void closeEvent(QCloseEvent* event) override
    {
        manager_.forget(this);
        QWidget::closeEvent(event);
    }

private:
    PanelManager& manager_;
};

PanelManager::PanelManager(EditorModel* model, Setup setup, QObject* parent)
    : QObject(parent)
    , model_(model)
    , setup_(std::move(setup))
{
    // The Float buttons inside a panel open panels of this manager unless the hosts name others.
    if (!setup_.hosts.openClipPanel)
        setup_.hosts.openClipPanel = [this](const QUuid& clip) { open(PanelKind::clip(clip)); };
    if (!setup_.hosts.openEffectPanel)
        setup_.hosts.openEffectPanel
            = [this](const QUuid& clip, const QUuid& effect) { open(PanelKind::effect(clip, effect)); };
}

PanelManager::~PanelManager()
{
    const QList<FloatingPanel*> open = panels_.values();
    panels_.clear();
    kinds_.clear();
    qDeleteAll(open);
}

Defaults& PanelManager::defaults() const
{
    return setup_.defaults ? *setup_.defaults : Defaults::standard();
}

QList<PanelManager::Screen> PanelManager::screens() const
{
    if (setup_.screens)
        return setup_.screens();
    QList<Screen> out;
    QList<QScreen*> all = QGuiApplication::screens();
    QScreen* main = QGuiApplication::primaryScreen();
    if (main) {
        all.removeAll(main);
        all.prepend(main);
    }
    for (QScreen* s : all)
        out.append({QRectF(s->geometry()), QRectF(s->availableGeometry())});
    return out;
}

double PanelManager::mainHeight() const
{
    const QList<Screen> all = screens();
    // The y-up origin is the main screen's bottom left.
    return all.isEmpty() ? 0 : all.first().geometry.bottom();
}

bool PanelManager::autoOpen() const
{
    return defaults().boolValue(autoPanelsKey).value_or(true);
}

QSizeF PanelManager::contentSize(const PanelKind& kind) const
{
    switch (kind.kase) {
    case PanelKind::Case::clip:
        return {400, 640};
    case PanelKind::Case::effect:
        return {380, 460};
    case PanelKind::Case::transition:
        return {360, 300};
    case PanelKind::Case::audioFX: {
        if (!model_)
            return {460, 420};
        if (audioFXKindFor(*model_, kind.second) == AudioFXKind::eq)
            return {460, 620};
        const std::optional<AudioFX> fx = audioFX(*model_, kind.first, kind.second);
        const int n = fx ? int(effectDefs(*fx, audioEffects(*model_).catalog()).size()) : 0;
        return {460, double(std::max(420, std::min(760, 260 + 30 * n)))};
    }
    }
    return {400, 400};
}

QString PanelManager::title(const PanelKind& kind) const
{
    const QString dot = QStringLiteral(" · ");
    const std::optional<Clip> clip = model_ ? model_->clip(kind.first) : std::nullopt;
    switch (kind.kase) {
    case PanelKind::Case::clip:
        return QStringLiteral("Adjust") + dot + (clip ? clip->name : QStringLiteral("Clip"));
    case PanelKind::Case::effect: {
        QString name = QStringLiteral("Effect");
        if (const int at = clip ? EffectParams::indexOf(*clip, kind.second) : -1; at >= 0) {
            const EffectInstance& e = clip->effects[at];
            const std::optional<EffectPresetRef> preset
                = setup_.hosts.builtInPreset ? setup_.hosts.builtInPreset(e.presetID) : std::nullopt;
            if (preset)
                name = preset->name;
            else if (const Engine* engine = Engines::find(e.engine.toStdString()))
                name = QString::fromStdString(engine->name);
        }
        return QStringLiteral("Effect") + dot + name;
    }
    case PanelKind::Case::transition: {
        QString name;
        if (clip && clip->transitionIn && model_->hooks().transitionPresets)
            for (const TransitionPresetRef& p : model_->hooks().transitionPresets())
                if (p.id == clip->transitionIn->presetID)
                    name = p.name;
        return QStringLiteral("Transition") + dot + name;
    }
    case PanelKind::Case::audioFX: {
        const std::optional<AudioFX> fx = model_ ? audioFX(*model_, kind.first, kind.second) : std::nullopt;
        return QStringLiteral("Audio") + dot
            + (fx ? displayName(*fx, audioEffects(*model_).catalog()) : QStringLiteral("Effect")) + dot
            + (model_ ? ownerName(*model_, kind.first) : QString());
    }
    }
    return {};
}

void PanelManager::open(const PanelKind& kind)
{
    if (!model_)
        return;
    if (FloatingPanel* open = panels_.value(kind)) {
        open->raise();
        open->activateWindow();
        return;
    }
    auto* panel = new FloatingPanel(*this);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(Margins::none);
    column->addWidget(new FloatingPanelView(
        kind, *model_, [this, kind] { close(kind); }, this, setup_.hosts, setup_.audioFXBody));
    panel->setWindowTitle(title(kind));
    // As wide as the body asks to be at least, so that its read-outs and keys ("Save as My
    // Preset") show whole.
    QSizeF size = contentSize(kind);
    size.setWidth(std::max(size.width(), double(panel->sizeHint().width())));
    place(panel, kind, size);
    panels_.insert(kind, panel);
    kinds_.insert(panel, kind);
    panel->placing = true;
    panel->show();
    keepOnScreen(panel);
    ScreenFit::keepInside(panel);
    panel->placing = false;
    panel->raise();
    panel->activateWindow();
}

void PanelManager::place(FloatingPanel* panel, const PanelKind& kind, QSizeF size)
{
    int n = 0;
    for (auto it = panels_.cbegin(); it != panels_.cend(); ++it)
        if (it.key().group() == kind.group())
            ++n;
    const double h = mainHeight();
    QRectF frame; // y up
    std::optional<QPointF> pointer;
    const std::optional<QString> text = defaults().string(framePrefix + kind.group());
    // A remembered frame no window can take is no frame: the panel opens beside the pointer.
    if (const std::optional<QRectF> remembered = text ? PanelGeometry::frameFromText(*text) : std::nullopt) {
        frame = PanelGeometry::cascaded(*remembered, n);
    } else {
        pointer = setup_.pointer ? setup_.pointer() : QPointF(QCursor::pos());
        frame = PanelGeometry::besidePointer(PanelGeometry::flipped(*pointer, h), size, n);
    }
    // At least the panel's least size before it is fitted: Qt would grow a smaller frame past the
    // screen's edge as it gives the panel its least.
    QRectF onScreen = PanelGeometry::flipped(frame, h);
    onScreen.setSize(onScreen.size().expandedTo(QSizeF(ScreenFit::leastSize(panel))));
    const QList<Screen> all = screens();
    if (!all.isEmpty()) {
        // Beside the pointer, the panel opens on the pointer's screen.
        const Screen screen = screenOf(all, pointer ? QRectF(*pointer, QSizeF(1, 1)) : onScreen);
        // Off every visible area (a display since disconnected): centred on its screen instead.
        if (!onScreen.intersects(screen.available))
            onScreen = PanelGeometry::centred(onScreen.size(), screen.geometry);
        // Whole on the screen it opens on: beside a pointer near an edge (a double-click on a
        // clip low in the timeline) it would otherwise open partly below or beside the screen.
        onScreen = PanelGeometry::keptWithin(onScreen, withinFrame(panel, screen.available));
    }
    panel->placing = true;
    panel->setGeometry(onScreen.toAlignedRect());
    panel->placing = false;
}

PanelManager::Screen PanelManager::screenOf(const QList<Screen>& all, const QRectF& frame)
{
    // The screen holding the frame's centre, else the one it covers most, else the main one.
    for (const Screen& s : all)
        if (s.geometry.contains(frame.center()))
            return s;
    Screen best = all.first();
    double most = 0;
    for (const Screen& s : all) {
        const QRectF common = s.available.intersected(frame);
        if (common.width() * common.height() > most) {
            most = common.width() * common.height();
            best = s;
        }
    }
    return best;
}

QRectF PanelManager::withinFrame(const QWidget* panel, const QRectF& available)
{
    // The window manager's title bar and borders lie outside the geometry Qt sets: the content
    // leaves room for them, measured once the panel is framed and assumed until then.
    return available.marginsRemoved(QMarginsF(ScreenFit::decoration(panel)));
}

void PanelManager::keepOnScreen(FloatingPanel* panel)
{
    const QList<Screen> all = screens();
    if (all.isEmpty())
        return;
    const QRectF now(panel->geometry());
    const QRect kept
        = PanelGeometry::keptWithin(now, withinFrame(panel, screenOf(all, now).available)).toAlignedRect();
    if (kept != panel->geometry())
        panel->setGeometry(kept);
}

void PanelManager::centreOnItsScreen(QWidget* panel)
{
    const QList<Screen> all = screens();
    if (all.isEmpty())
        return;
    const Screen screen = screenOf(all, QRectF(panel->geometry()));
    const QRectF centred = PanelGeometry::centred(QSizeF(panel->size()), screen.geometry);
    auto* p = static_cast<FloatingPanel*>(panel);
    p->placing = true;
    p->setGeometry(PanelGeometry::keptWithin(centred, withinFrame(panel, screen.available)).toAlignedRect());
    p->placing = false;
}

void PanelManager::close(const PanelKind& kind)
{
    if (FloatingPanel* panel = panels_.value(kind))
        panel->close();
}

void PanelManager::closeAll()
{
    const QList<FloatingPanel*> open = panels_.values();
    for (FloatingPanel* panel : open)
        panel->close();
}

void PanelManager::resetPositions()
{
    for (const char* group : {"clip", "effect", "transition", "audio"})
        defaults().remove(framePrefix + QLatin1String(group));
    for (FloatingPanel* panel : std::as_const(panels_))
        centreOnItsScreen(panel);
}

void PanelManager::setPinned(const PanelKind& kind, bool pinned)
{
    FloatingPanel* panel = panels_.value(kind);
    if (!panel)
        return;
    panel->level = pinned ? floatingLevel : normalLevel;
    const bool shown = panel->isVisible();
    panel->placing = true;
    panel->setWindowFlag(Qt::WindowStaysOnTopHint, pinned);
    // Changing the flags hides a window; it comes back where it was.
    if (shown)
        panel->show();
    panel->placing = false;
}

bool PanelManager::isPinned(const PanelKind& kind) const
{
    const FloatingPanel* panel = panels_.value(kind);
    return panel && panel->level == floatingLevel;
}

QWidget* PanelManager::panel(const PanelKind& kind) const
{
    return panels_.value(kind);
}

void PanelManager::remember(QWidget* panel)
{
    const auto it = kinds_.constFind(panel);
    if (it == kinds_.cend())
        return;
    const QRectF yUp = PanelGeometry::flipped(QRectF(panel->geometry()), mainHeight());
    defaults().setString(framePrefix + it->group(), PanelGeometry::rectText(yUp));
}

void PanelManager::forget(QWidget* panel)
{
    const auto it = kinds_.constFind(panel);
    if (it == kinds_.cend())
        return;
    panels_.remove(*it);
    kinds_.erase(it);
}

} // namespace tx
