/*
 * Keeps a column of effect rows in step with a clip's effect stack. Edits flow one way: a row's
 * control changes the model, and the resulting state comes back through the section's refresh(),
 * which matches rows to effects, builds or drops rows where needed and then refreshes each one.
 * All rows are given the same clip-local time, taken once per refresh. A row's sliders are laid
 * out for one engine when it is built, so an effect whose engine identifier changes needs a new
 * row.
 */
#include "ui/inspector/effects_section.h"

#include "editor/editor_model.h"
#include "effects/engines.h"
#include "ui/inspector/effect_params.h"
#include "ui/inspector/keyed_slider.h"
#include "ui/inspector/mini_button.h"
#include "ui/kit/row_parts.h"
#include "ui/theme/look.h"
#include "ui/theme/spacing.h"
#include "ui/theme/tfonts.h"

#include <QCheckBox>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace tx {

EffectRow::EffectRow(EditorModel& model, const QUuid& clipID, const EffectInstance& effect, double local,
    const Look& look, const InspectorHosts& hosts, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , clipID_(clipID)
    , effectID_(effect.id)
    , engine_(effect.engine)
    , hosts_(hosts)
    , toggle_(new QCheckBox)
    , name_(new QLabel)
    , preset_(new QLabel)
    , float_(new MiniButton(QStringLiteral("macwindow.on.rectangle"), look))
    , up_(new MiniButton(QStringLiteral("chevron.up"), look))
    , down_(new MiniButton(QStringLiteral("chevron.down"), look))
    , remove_(new MiniButton(QStringLiteral("xmark"), look))
    , mix_(nullptr)
    , fade_(new QGraphicsOpacityEffect(this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(Margins::card);
    column->setSpacing(Spacing::row);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(Margins::none);
    header->setSpacing(Spacing::row);
    toggle_->setAccessibleName(QStringLiteral("On"));
    header->addWidget(toggle_, 0, Qt::AlignVCenter);
    auto* names = new QVBoxLayout;
    names->setContentsMargins(Margins::none);
    names->setSpacing(Spacing::none);
    name_->setFont(TFonts::body(12, QFont::Bold));
    name_->setTextFormat(Qt::PlainText);
    preset_->setFont(TFonts::body(10));
    preset_->setTextFormat(Qt::PlainText);
    names->addWidget(name_);
    names->addWidget(preset_);
    header->addLayout(names);
    header->addStretch(1);
    float_->setToolTip(QStringLiteral("Open this effect in a floating panel"));
    for (MiniButton* b : {float_, up_, down_, remove_})
        header->addWidget(b, 0, Qt::AlignVCenter);
    column->addLayout(header);

    // The slider hands over the whole keyframed value, which replaces the stored one. The edit
    // borrows k by reference, so it has to run before this callback returns.
    mix_ = new KeyedSlider(QStringLiteral("Mix"), effect.mix, 0, 1, local, look,
        [this](const Keyframed& k) { change([&k](EffectInstance& e) { e.mix = k; }); });
    column->addWidget(mix_);
    // An engine the catalogue lacks leaves the row with Mix alone; params_ stays empty.
    if (const Engine* engine = Engines::find(effect.engine.toStdString()))
        for (const ParamDescriptor& param : engine->params) {
            // The key is captured by value because the callback outlives this loop. Inserting
            // under it also creates the entry when the effect had only the parameter's default so
            // far.
            auto* slider = new KeyedSlider(
                QString::fromStdString(param.label), EffectParams::value(effect, param), param.min, param.max,
                local, look,
                [this, key = QString::fromStdString(param.key)](
                    const Keyframed& k) { change([&](EffectInstance& e) { e.params.insert(key, k); }); },
                EffectParams::format(param));
            params_.append(slider);
            column->addWidget(slider);
        }
    // The opacity effect applies to the row and everything in it, so refresh() can dim the whole
    // row through one number.
    setGraphicsEffect(fade_);

    connect(toggle_, &QCheckBox::toggled, this,
        [this](bool on) { change([on](EffectInstance& e) { e.enabled = on; }); });
    connect(float_, &QAbstractButton::clicked, this, [this] {
        if (hosts_.openEffectPanel)
            hosts_.openEffectPanel(clipID_, effectID_);
    });
    connect(up_, &QAbstractButton::clicked, this, [this] { move(-1); });
    connect(down_, &QAbstractButton::clicked, this, [this] { move(1); });
    connect(remove_, &QAbstractButton::clicked, this, [this] {
        // The look-up avoids a "Remove effect" update when the effect is already gone. The removal
        // itself goes by identifier, so it needs no index.
        const std::optional<Clip> now = model_.clip(clipID_);
        if (!now || EffectParams::indexOf(*now, effectID_) < 0)
            return;
        (void)model_.update(
            clipID_,
            [id = effectID_](
                Clip& c) { c.effects.removeIf([&id](const EffectInstance& e) { return e.id == id; }); },
            QStringLiteral("Remove effect"));
    });
    // Both calls use mix_ and params_, so they come after the sliders are built.
    setLook(look);
    refresh(effect, local);
}

void EffectRow::setLook(const Look& look)
{
    RowParts::setInk(name_, look.text);
    RowParts::setInk(preset_, look.muted);
    for (MiniButton* b : {float_, up_, down_, remove_})
        b->setLook(look);
    mix_->setLook(look);
    for (KeyedSlider* s : params_)
        s->setLook(look);
}

void EffectRow::refresh(const EffectInstance& effect, double local)
{
    {
        // toggled is connected to change(), so without the blocker showing a state would write it
        // back to the model as an edit.
        const QSignalBlocker quiet(toggle_);
        toggle_->setChecked(effect.enabled);
    }
    RowParts::setText(name_, EffectParams::engineName(effect));
    const Engine* engine = Engines::find(effect.engine.toStdString());
    // An unset look-up counts as no preset found.
    const std::optional<EffectPresetRef> preset
        = hosts_.builtInPreset ? hosts_.builtInPreset(effect.presetID) : std::nullopt;
    // A preset "Soft" on an engine "Blur" gets the second line; a preset "Blur" on that engine
    // does not. With the engine unknown, any preset found is shown, since the first line then
    // holds only the engine identifier.
    const bool second = preset && (!engine || preset->name != QString::fromStdString(engine->name));
    RowParts::setText(preset_, second ? preset->name : QString());
    preset_->setVisible(second);
    mix_->setValue(effect.mix, local);
    // Sliders were appended in descriptor order, so the same index pairs a slider with its
    // parameter. Both sizes are checked, which also covers a row built while its engine was
    // unknown and so without sliders.
    if (engine)
        for (qsizetype i = 0; i < params_.size() && i < qsizetype(engine->params.size()); ++i)
            params_[i]->setValue(EffectParams::value(effect, engine->params[std::size_t(i)]), local);
    fade_->setOpacity(effect.enabled ? 1.0 : offOpacity);
}

double EffectRow::opacity() const
{
    return fade_->opacity();
}

void EffectRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath well;
    well.addRoundedRect(QRectF(rect()), 6, 6);
    // Black at alpha 64 of 255, about a quarter, darkens whatever lies behind the row.
    p.fillPath(well, QColor(0, 0, 0, 64));
}

void EffectRow::change(const std::function<void(EffectInstance&)>& edit)
{
    EffectParams::update(model_, clipID_, effectID_, edit);
}

void EffectRow::move(int by)
{
    const std::optional<Clip> now = model_.clip(clipID_);
    if (!now)
        return;
    const int i = EffectParams::indexOf(*now, effectID_);
    const int j = i + by;
    // With three effects, moving the last one down gives j = 3 and moving the first one up gives j
    // = -1; both do nothing. A missing effect has i = -1, and by = 1 would then make j = 0, so i
    // needs its own test.
    if (i < 0 || j < 0 || j >= int(now->effects.size()))
        return;
    (void)model_.update(
        clipID_, [i, j](Clip& c) { c.effects.swapItemsAt(i, j); }, QStringLiteral("Adjust effect"));
}

// The base is constructed first, which lets the member initialisers fetch the Clear button and the
// content widget from it. The cast relies on the trailing widget being the button passed to the
// base here. The 0 in the title holds only until refresh() at the end of the constructor.
EffectsSection::EffectsSection(
    EditorModel& model, const Clip& clip, const Look& look, const InspectorHosts& hosts, QWidget* parent)
    : Group2(QStringLiteral("Effects stack · 0"), look, new QWidget, true,
        RowParts::borderless(QStringLiteral("Clear")), parent)
    , model_(model)
    , clip_(clip)
    , look_(look)
    , hosts_(hosts)
    , clear_(static_cast<QAbstractButton*>(trailing()))
    , hint_(new QLabel(hint))
    , column_(new QVBoxLayout(content()))
{
    column_->setContentsMargins(Margins::none);
    column_->setSpacing(Spacing::row);
    hint_->setFont(TFonts::body(11));
    hint_->setWordWrap(true);
    column_->addWidget(hint_);
    // The identifier is read at the click, so Clear acts on the clip last given to refresh().
    connect(clear_, &QAbstractButton::clicked, this, [this] { (void)model_.clearEffects(clip_.id); });
    setLook(look);
    refresh(clip);
}

void EffectsSection::setLook(const Look& look)
{
    Group2::setLook(look);
    // Kept for the rows that refresh() builds later, which must start in the current look.
    look_ = look;
    RowParts::setInk(clear_, look.text);
    RowParts::setInk(hint_, look.muted);
    for (EffectRow* row : std::as_const(rows_))
        row->setLook(look);
}

void EffectsSection::refresh(const Clip& clip)
{
    clip_ = clip;
    setTitle(QStringLiteral("Effects stack · %1").arg(clip.effects.size()));
    clear_->setEnabled(!clip.effects.isEmpty());
    hint_->setVisible(clip.effects.isEmpty());
    const double local = model_.keyTime(clip);
    // A row stays with its effect through moves; a new effect, or one whose engine changed, gets
    // a new row.
    QList<EffectRow*> next;
    // Set when a row is added or dropped; a pure reorder is caught below by comparing the lists.
    bool moved = false;
    for (const EffectInstance& e : clip.effects) {
        EffectRow* row = nullptr;
        // A row already placed in next is passed over, so two effects with equal identifiers
        // cannot share one widget.
        for (EffectRow* r : std::as_const(rows_))
            if (r->effectID() == e.id && r->engine() == e.engine && !next.contains(r))
                row = r;
        if (!row) {
            row = new EffectRow(model_, clip.id, e, local, look_, hosts_);
            moved = true;
        }
        next.append(row);
    }
    for (EffectRow* row : std::as_const(rows_))
        if (!next.contains(row)) {
            // It may be the sender of the change that removes it: delete it later.
            row->hide();
            row->setParent(nullptr);
            row->deleteLater();
            moved = true;
        }
    // With the same rows in the same order the layout is left alone. Otherwise the rows are taken
    // out and appended again in stack order: A, B, C becoming C, A drops B, then adds C and A. The
    // hint is never taken out, so it stays on top. Removing a widget from a layout does not delete
    // it, and for a new row that is not in the layout yet it does nothing.
    if (moved || next != rows_) {
        for (EffectRow* row : std::as_const(next))
            column_->removeWidget(row);
        for (EffectRow* row : std::as_const(next)) {
            column_->addWidget(row);
            row->show();
        }
    }
    rows_ = next;
    // next received exactly one row per effect, in order, so the index is valid for both lists.
    for (qsizetype i = 0; i < rows_.size(); ++i)
        rows_[i]->refresh(clip.effects[i], local);
}

} // namespace tx
