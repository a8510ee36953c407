/*
 * Shows one panel target and keeps it in step with the model. The constructor builds the fixed top
 * bar and an empty area, then calls follow(), which also runs on document, history and playhead
 * signals. Each run refreshes the heading and Undo, then asks found() whether the target exists
 * and shows either the body or the notice. Both are built the first time they are needed and
 * afterwards only hidden or shown, so a target that returns gets its earlier body back.
 */
#include "ui/panels/floating_panel_view.h"

#include "audio/audio_edit_hooks.h"
#include "audio/audio_fx_operations.h"
#include "audio/audio_fx_values.h"
#include "audio/hvfx.h"
#include "editor/editor_model.h"
#include "editor/editor_services.h"
#include "ui/inspector/clip_adjustments.h"
#include "ui/inspector/effect_panel_body.h"
#include "ui/inspector/effect_params.h"
#include "ui/inspector/transition_panel_body.h"
#include "ui/kit/look_palette.h"
#include "ui/kit/row_parts.h"
#include "ui/panels/panel_manager.h"
#include "ui/theme/settings_hub.h"
#include "ui/theme/spacing.h"
#include "ui/theme/tfonts.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tx {

namespace {

constexpr double iconSide = 13; // points

QString iconName(PanelKind::Case kase)
{
    switch (kase) {
    case PanelKind::Case::clip:
        return QStringLiteral("slider.horizontal.3");
    case PanelKind::Case::effect:
        return QStringLiteral("sparkles");
    case PanelKind::Case::transition:
        return QStringLiteral("rectangle.righthalf.inset.filled");
    case PanelKind::Case::audioFX:
        return QStringLiteral("waveform");
    }
    return {};
}

Look currentLook()
{
    return SettingsHub::shared().look();
}

// Wraps a body so that it scrolls vertically only. The holder resizes with the viewport, and the
// trailing stretch takes the spare height, so a short body stays at the top. The scroll area owns
// the holder, which owns the content.
QScrollArea* scrolled(QWidget* content, int padding)
{
    auto* holder = new QWidget;
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(Margins::even(padding));
    column->addWidget(content);
    column->addStretch(1);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(holder);
    return scroll;
}

} // namespace

FloatingPanelView::FloatingPanelView(const PanelKind& kind, EditorModel& model, std::function<void()> close,
    PanelManager* manager, const InspectorHosts& hosts, AudioBody audioBody, QWidget* parent)
    : QWidget(parent)
    , kind_(kind)
    , model_(model)
    , close_(std::move(close))
    , manager_(manager)
    , hosts_(hosts.withDefaults())
    , audioBody_(std::move(audioBody))
    , look_(currentLook())
    , icon_(new QLabel)
    , heading_(new QLabel)
    , undo_(new QPushButton(QStringLiteral("Undo")))
    , pin_(new QPushButton)
    , area_(new QVBoxLayout)
{
    // A plain QWidget paints no background of its own; without this the palette's window colour
    // would not show.
    setAutoFillBackground(true);
    // The look's ground, and its text for the Qt labels, buttons and fields of every body.
    useLookPalette(this, look_);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(Margins::none);
    column->setSpacing(Spacing::none);

    auto* bar = new QWidget;
    bar->setAutoFillBackground(true);
    QPalette barPal = bar->palette();
    barPal.setColor(QPalette::Window, look_.well);
    bar->setPalette(barPal);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(Margins::bar);
    row->setSpacing(Spacing::row);
    icon_->setPixmap(RowParts::symbol(iconName(kind.kase), look_.accent, iconSide).pixmap(int(iconSide)));
    icon_->setAccessibleName(iconName(kind.kase));
    row->addWidget(icon_);
    heading_->setFont(TFonts::body(12, QFont::Black));
    // The heading can contain a clip's name, which must appear literally even when it looks like
    // markup.
    heading_->setTextFormat(Qt::PlainText);
    RowParts::setInk(heading_, look_.text);
    row->addWidget(heading_);
    row->addStretch(1);
    // The member is declared as QAbstractButton, which has no setFlat(). The cast holds because
    // the initialiser list creates a QPushButton; changing that type means changing this too, and
    // the same goes for the pin.
    auto* undo = static_cast<QPushButton*>(undo_);
    undo->setFlat(true);
    undo->setFont(TFonts::body(11, QFont::Bold));
    undo->setIcon(RowParts::symbol(QStringLiteral("arrow.uturn.backward"), look_.text, 11));
    undo->setToolTip(QStringLiteral("Undo the last change"));
    RowParts::setInk(undo, look_.text);
    row->addWidget(undo_);
    static_cast<QPushButton*>(pin_)->setFlat(true);
    row->addWidget(pin_);
    column->addWidget(bar);
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    column->addWidget(divider);
    area_->setContentsMargins(Margins::none);
    column->addLayout(area_, 1);

    connect(undo_, &QAbstractButton::clicked, this, [this] { model_.undo(); });
    // The flag flips first, so that the icon and the manager both get the new state. Without a
    // manager the click changes only this view's flag and its key.
    connect(pin_, &QAbstractButton::clicked, this, [this] {
        pinned_ = !pinned_;
        showPin();
        if (manager_)
            manager_->setPinned(kind_, pinned_);
    });
    connect(&model_, &EditorModel::documentChanged, this, &FloatingPanelView::follow);
    connect(&model_, &EditorModel::historyChanged, this, &FloatingPanelView::follow);
    // Playhead moves also land in follow(), so it can run very often; this is why it reuses
    // widgets rather than rebuilding them.
    connect(&model_, &EditorModel::playheadChanged, this, &FloatingPanelView::follow);
    showPin();
    // Comes last because it may add the body to area_, which by now belongs to this widget's
    // layout.
    follow();
}

void FloatingPanelView::showPin()
{
    const QString symbol = pinned_ ? QStringLiteral("pin.fill") : QStringLiteral("pin");
    pin_->setAccessibleName(symbol);
    const QIcon icon = RowParts::symbol(symbol, pinned_ ? look_.accent : look_.soft, 12);
    pin_->setIcon(icon);
    // Our icon set has no open pin yet: the unpinned state shows the word.
    pin_->setText(icon.isNull() ? QStringLiteral("Pin") : QString());
    pin_->setToolTip(pinned_
            ? QStringLiteral("Pinned: stays on top. Click to let it go behind other windows.")
            : QStringLiteral("Pin: keep this panel on top"));
}

// Decides between body and notice, and guards makeBody(). An effect needs both its clip and its
// own entry in that clip, and a transition needs a clip that still has an incoming one. An audio
// effect is looked up by owner and id directly, without requiring a clip.
bool FloatingPanelView::found() const
{
    switch (kind_.kase) {
    case PanelKind::Case::clip:
        return model_.clip(kind_.first).has_value();
    case PanelKind::Case::effect: {
        const std::optional<Clip> c = model_.clip(kind_.first);
        return c && EffectParams::indexOf(*c, kind_.second) >= 0;
    }
    case PanelKind::Case::transition: {
        const std::optional<Clip> c = model_.clip(kind_.first);
        return c && c->transitionIn.has_value();
    }
    case PanelKind::Case::audioFX:
        return audioFX(model_, kind_.first, kind_.second).has_value();
    }
    return false;
}

// Call only after found() has returned true: the clip, effect and transition cases dereference the
// clip unchecked. The audio case does not touch it, since its owner need not resolve to a clip.
// Besides returning the outer widget, this sets inner_ to the section that follow() must refresh,
// or to null when there is none.
QWidget* FloatingPanelView::makeBody()
{
    const std::optional<Clip> clip = model_.clip(kind_.first);
    switch (kind_.kase) {
    case PanelKind::Case::clip: {
        auto* adjustments = new ClipAdjustments(model_, *clip, look_, hosts_);
        inner_ = nullptr; // it follows the model itself
        return scrolled(adjustments, 10);
    }
    case PanelKind::Case::effect: {
        auto* body = new EffectPanelBody(model_, *clip, kind_.second, look_, hosts_);
        // The section itself is remembered, not the scroll area returned below, because follow()
        // has to call refresh() on it.
        inner_ = body;
        return scrolled(body, 12);
    }
    case PanelKind::Case::transition: {
        auto* holder = new QWidget;
        auto* column = new QVBoxLayout(holder);
        column->setContentsMargins(Margins::body);
        auto* body = new TransitionPanelBody(model_, *clip, look_);
        column->addWidget(body);
        inner_ = body;
        return holder;
    }
    case PanelKind::Case::audioFX: {
        inner_ = nullptr;
        // The factory may be unset or return null. An empty widget then takes its place, so body_
        // becomes non-null and follow() does not try to build it again on each signal.
        QWidget* body = audioBody_ ? audioBody_(model_, kind_.first, kind_.second, look_) : nullptr;
        return scrolled(body ? body : new QWidget, 12);
    }
    }
    return new QWidget;
}

void FloatingPanelView::follow()
{
    const Look was = look_;
    look_ = currentLook();
    // Compared first, so that the many calls which bring no change of look skip the palette work.
    if (look_ != was)
        useLookPalette(this, look_);
    RowParts::setText(heading_, headingFor(kind_, model_, hosts_));
    // Set before the branch below can return, so that Undo stays up to date while the notice is
    // showing.
    undo_->setEnabled(model_.canUndo());
    if (!found()) {
        // Hidden, not deleted: the same body is shown again if the target comes back.
        if (body_)
            body_->hide();
        // Built once. Its message depends only on the panel's kind, which stays the same for the
        // life of the view, so later runs just show it.
        if (!notice_) {
            notice_ = new QWidget;
            auto* column = new QVBoxLayout(notice_);
            column->setSpacing(Spacing::section);
            column->addStretch(1);
            auto* symbol = new QLabel;
            const QIcon icon
                = RowParts::symbol(QStringLiteral("questionmark.square.dashed"), look_.muted, 30);
            if (icon.isNull()) {
                symbol->setText(QStringLiteral("?"));
                symbol->setFont(TFonts::body(30));
            } else {
                symbol->setPixmap(icon.pixmap(30));
            }
            RowParts::setInk(symbol, look_.muted);
            message_ = new QLabel(goneMessage(kind_));
            message_->setFont(TFonts::body(13));
            RowParts::setInk(message_, look_.soft);
            auto* hint = new QLabel(goneHint);
            hint->setFont(TFonts::body(11));
            hint->setWordWrap(true);
            RowParts::setInk(hint, look_.muted);
            auto* button = new QPushButton(QStringLiteral("Close Panel"));
            closeButton_ = button;
            connect(button, &QAbstractButton::clicked, this, [this] {
                if (close_)
                    close_();
            });
            // Together with the stretch added before it and the one after, this centres the group
            // vertically, while the alignment centres each widget horizontally.
            for (QWidget* w : std::initializer_list<QWidget*> {symbol, message_, hint, button})
                column->addWidget(w, 0, Qt::AlignHCenter);
            column->addStretch(1);
            area_->addWidget(notice_, 1);
        }
        notice_->show();
        return;
    }
    if (notice_)
        notice_->hide();
    const std::optional<Clip> clip = model_.clip(kind_.first);
    if (!body_) {
        body_ = makeBody();
        area_->addWidget(body_, 1);
    } else if (auto* section = dynamic_cast<InspectorSection*>(inner_); section && clip) {
        section->refresh(*clip);
    }
    body_->show();
}

// Works without a view, from the model alone, and falls back to a generic word when the target is
// missing, so it can be called before found(). An effect whose preset is named "Glow" on a clip
// "Beach" gives "Glow on Beach"; with no matching preset the engine's name takes the first place.
QString FloatingPanelView::headingFor(
    const PanelKind& kind, const EditorModel& model, const InspectorHosts& hosts)
{
    const std::optional<Clip> clip = model.clip(kind.first);
    switch (kind.kase) {
    case PanelKind::Case::clip:
        return clip ? clip->name : QStringLiteral("Clip");
    case PanelKind::Case::effect: {
        // The −1 stands for a missing clip as well as a missing effect, so past the check below
        // the clip has a value and the index is valid.
        const int at = clip ? EffectParams::indexOf(*clip, kind.second) : -1;
        if (at < 0)
            return QStringLiteral("Effect");
        const EffectInstance& e = clip->effects[at];
        const std::optional<EffectPresetRef> preset
            = hosts.builtInPreset ? hosts.builtInPreset(e.presetID) : std::nullopt;
        return (preset ? preset->name : EffectParams::engineName(e)) + QStringLiteral(" on ") + clip->name;
    }
    case PanelKind::Case::transition: {
        if (!clip || !clip->transitionIn || !model.hooks().transitionPresets)
            return QStringLiteral("Transition");
        // An id that matches no preset falls through to the generic word, as an unset hook does
        // above.
        for (const TransitionPresetRef& p : model.hooks().transitionPresets())
            if (p.id == clip->transitionIn->presetID)
                return p.name;
        return QStringLiteral("Transition");
    }
    case PanelKind::Case::audioFX: {
        const std::optional<AudioFX> fx = audioFX(model, kind.first, kind.second);
        // The owner's name is added even when the effect is gone, so the heading still tells where
        // it was.
        return (fx ? displayName(*fx, audioEffects(model).catalog()) : QStringLiteral("Audio effect"))
            + QStringLiteral(" on ") + ownerName(model, kind.first);
    }
    }
    return {};
}

QString FloatingPanelView::goneMessage(const PanelKind& kind)
{
    switch (kind.kase) {
    case PanelKind::Case::clip:
        return QStringLiteral("That clip is no longer on the timeline.");
    case PanelKind::Case::effect:
        return QStringLiteral("That effect has been removed.");
    case PanelKind::Case::transition:
        return QStringLiteral("That transition has been removed.");
    case PanelKind::Case::audioFX:
        return QStringLiteral("That audio effect has been removed.");
    }
    return {};
}

} // namespace tx
