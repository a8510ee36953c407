/*
 * Shows one effect of a clip and turns its controls into edits of that effect. Every edit is sent
 * with the clip's and the effect's identifiers, while refresh() looks up the effect's present
 * index and copies its state into clip_, effect_ and the controls. Reset and saving work from that
 * copy, so they act on what refresh() last took in. The sliders are made once, in the constructor,
 * from the engine's parameter table, and refresh() pairs them with that table by index.
 */
#include "ui/inspector/effect_panel_body.h"

#include "editor/editor_model.h"
#include "effects/engines.h"
#include "ui/inspector/effect_params.h"
#include "ui/inspector/keyed_slider.h"
#include "ui/kit/row_parts.h"
#include "ui/theme/look.h"
#include "ui/theme/spacing.h"
#include "ui/theme/tfonts.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace tx {

namespace {

constexpr double keyIconSide = 11; // points

QPushButton* key(const QString& text, const QString& symbol, const Look& look)
{
    auto* b = new QPushButton(text);
    b->setFont(TFonts::body(11));
    b->setIcon(RowParts::symbol(symbol, look.text, keyIconSide));
    b->setAccessibleName(text.isEmpty() ? symbol : text);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

// Blanks are spaces and tabs only.
QString withoutBlanks(const QString& text)
{
    // Narrows a half-open range from both ends: for two spaces, "Hi" and a tab, from stops at 2
    // and to at 4, leaving "Hi". Text of blanks alone gives an empty string.
    qsizetype from = 0, to = text.size();
    while (from < to && (text[from] == u' ' || text[from] == u'\t'))
        ++from;
    while (to > from && (text[to - 1] == u' ' || text[to - 1] == u'\t'))
        --to;
    return text.mid(from, to - from);
}

} // namespace

EffectPanelBody::EffectPanelBody(EditorModel& model, const Clip& clip, const QUuid& effectID,
    const Look& look, const InspectorHosts& hosts, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , clip_(clip)
    , effectID_(effectID)
    , hosts_(hosts)
    , toggle_(new QCheckBox)
    , position_(new QLabel)
    , up_(key(QStringLiteral("Up"), QStringLiteral("chevron.up"), look))
    , down_(key(QStringLiteral("Down"), QStringLiteral("chevron.down"), look))
    , reset_(key(QStringLiteral("Reset"), QStringLiteral("arrow.counterclockwise"), look))
    , saveAs_(key(QStringLiteral("Save as My Preset"), QStringLiteral("square.and.arrow.down"), look))
    , remove_(key(QString(), QStringLiteral("trash"), look))
    , saveRow_(new QWidget)
    , name_(new QLineEdit)
    , save_(new QPushButton(QStringLiteral("Save")))
    , cancel_(new QPushButton(QStringLiteral("Cancel")))
    , mix_(nullptr)
    , tip_(new QLabel(tip))
{
    // When the clip does not hold the effect, effect_ stays as constructed by default, and the
    // refresh() at the end returns without changing anything.
    const int at = EffectParams::indexOf(clip, effectID);
    if (at >= 0)
        effect_ = clip.effects[at];

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(Margins::none);
    column->setSpacing(Spacing::wide);
    column->addLayout(switchRow());
    column->addLayout(keyRow());
    makeSaveRow();
    column->addWidget(saveRow_);
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    column->addWidget(divider);
    // Needs effect_ filled in above, and has to come before setLook() and refresh(), which both
    // dereference mix_.
    addSliders(column, model_.keyTime(clip), look);
    tip_->setFont(TFonts::body(10.5));
    tip_->setWordWrap(true);
    column->addWidget(tip_);
    connectKeys();
    setLook(look);
    refresh(clip);
}

QHBoxLayout* EffectPanelBody::switchRow()
{
    auto* header = new QHBoxLayout;
    header->setContentsMargins(Margins::none);
    toggle_->setFont(TFonts::body(12, QFont::Black));
    toggle_->setToolTip(QStringLiteral("Turn the effect off to compare, without losing its settings"));
    header->addWidget(toggle_);
    header->addStretch(1);
    position_->setFont(TFonts::body(10.5));
    header->addWidget(position_);
    return header;
}

QHBoxLayout* EffectPanelBody::keyRow()
{
    auto* keys = new QHBoxLayout;
    keys->setContentsMargins(Margins::none);
    keys->setSpacing(Spacing::row);
    reset_->setToolTip(QStringLiteral("Back to the preset's original settings"));
    remove_->setToolTip(QStringLiteral("Remove this effect"));
    for (QAbstractButton* b : {up_, down_, reset_, saveAs_})
        keys->addWidget(b);
    keys->addStretch(1);
    keys->addWidget(remove_);
    return keys;
}

void EffectPanelBody::makeSaveRow()
{
    auto* saveRow = new QHBoxLayout(saveRow_);
    saveRow->setContentsMargins(Margins::none);
    name_->setPlaceholderText(QStringLiteral("Preset name"));
    saveRow->addWidget(name_, 1);
    saveRow->addWidget(save_);
    saveRow->addWidget(cancel_);
    saveRow_->hide();
}

// The Mix, then one keyframe slider per parameter of the engine, in the table's order.
void EffectPanelBody::addSliders(QVBoxLayout* column, double local, const Look& look)
{
    mix_ = new KeyedSlider(QStringLiteral("Mix"), effect_.mix, 0, 1, local, look, [this](const Keyframed& k) {
        EffectParams::update(model_, clip_.id, effectID_, [&k](EffectInstance& e) { e.mix = k; });
    });
    column->addWidget(mix_);
    // An engine that is not found leaves the panel with Mix alone; params_ is then empty and
    // refresh() has no further slider to set.
    const Engine* engine = Engines::find(effect_.engine.toStdString());
    if (!engine)
        return;
    for (const ParamDescriptor& param : engine->params) {
        auto* slider = new KeyedSlider(
            QString::fromStdString(param.label), EffectParams::value(effect_, param), param.min, param.max,
            local, look,
            [this, key = QString::fromStdString(param.key)](const Keyframed& k) {
                EffectParams::update(
                    model_, clip_.id, effectID_, [&](EffectInstance& e) { e.params.insert(key, k); });
            },
            EffectParams::format(param));
        params_.append(slider);
        column->addWidget(slider);
    }
}

void EffectPanelBody::connectKeys()
{
    // In these setEffect() calls an empty switch value goes with moving or removing, the flag is
    // true for removal alone, and the last number is the step in the stack, -1 for up and 1 for
    // down.
    connect(toggle_, &QCheckBox::toggled, this,
        [this](bool on) { (void)model_.setEffect(clip_.id, effectID_, on, false, 0); });
    connect(up_, &QAbstractButton::clicked, this,
        [this] { (void)model_.setEffect(clip_.id, effectID_, std::nullopt, false, -1); });
    connect(down_, &QAbstractButton::clicked, this,
        [this] { (void)model_.setEffect(clip_.id, effectID_, std::nullopt, false, 1); });
    connect(remove_, &QAbstractButton::clicked, this,
        [this] { (void)model_.setEffect(clip_.id, effectID_, std::nullopt, true, 0); });
    connect(reset_, &QAbstractButton::clicked, this, [this] { reset(model_, clip_.id, effect_, hosts_); });
    connect(saveAs_, &QAbstractButton::clicked, this, [this] {
        name_->setText(suggestedName(effect_, hosts_));
        showSaving(true);
    });
    connect(name_, &QLineEdit::textChanged, this,
        [this](const QString& text) { save_->setEnabled(!withoutBlanks(text).isEmpty()); });
    connect(cancel_, &QAbstractButton::clicked, this, [this] { showSaving(false); });
    connect(save_, &QAbstractButton::clicked, this, [this] {
        const QString name = name_->text();
        // Without a saveUserPreset hook nothing is called and kept is false. The row closes in
        // either case, and the status line speaks only when the preset was kept.
        const bool kept
            = hosts_.saveUserPreset && hosts_.saveUserPreset(name, effect_, model_.keyTime(clip_));
        showSaving(false);
        if (kept)
            model_.setStatus(QStringLiteral("Saved \"") + name
                + QStringLiteral("\" to My Presets (Effects tab › My Presets)."));
    });
}

void EffectPanelBody::setLook(const Look& look)
{
    RowParts::setInk(toggle_, look.text);
    RowParts::setInk(position_, look.muted);
    RowParts::setInk(tip_, look.muted);
    mix_->setLook(look);
    for (KeyedSlider* s : std::as_const(params_))
        s->setLook(look);
}

void EffectPanelBody::refresh(const Clip& clip)
{
    // Looks up before copying: once the effect has left the clip, clip_, effect_ and the controls
    // stay as they were.
    const int at = EffectParams::indexOf(clip, effectID_);
    if (at < 0)
        return;
    clip_ = clip;
    effect_ = clip.effects[at];
    const int count = int(clip.effects.size());
    {
        // toggled also fires on setChecked(), so without the block showing the effect would send
        // its state back to the model as an edit.
        const QSignalBlocker quiet(toggle_);
        toggle_->setChecked(effect_.enabled);
    }
    toggle_->setText(effect_.enabled ? QStringLiteral("On") : QStringLiteral("Bypassed"));
    RowParts::setText(position_, QStringLiteral("%1 of %2 in the stack").arg(at + 1).arg(count));
    // In a stack of three, index 0 reads "1 of 3 in the stack" with Up disabled, and index 2 has
    // Down disabled; a lone effect has both disabled.
    up_->setEnabled(at > 0);
    down_->setEnabled(at < count - 1);
    const double local = model_.keyTime(clip);
    mix_->setValue(effect_.mix, local);
    // Stops at the shorter of the two lists, so a slider count that differs from the table found
    // now never leads to an index past the end.
    if (const Engine* engine = Engines::find(effect_.engine.toStdString()))
        for (qsizetype i = 0; i < params_.size() && i < qsizetype(engine->params.size()); ++i)
            params_[i]->setValue(EffectParams::value(effect_, engine->params[std::size_t(i)]), local);
}

void EffectPanelBody::showSaving(bool saving)
{
    saveRow_->setVisible(saving);
    // Set here as well as on textChanged, since giving the field the name it already holds emits
    // no signal.
    save_->setEnabled(!withoutBlanks(name_->text()).isEmpty());
}

void EffectPanelBody::reset(
    EditorModel& model, const QUuid& clipID, const EffectInstance& effect, const InspectorHosts& hosts)
{
    std::optional<EffectInstance> fresh;
    // A missing builtInPreset hook counts as an unknown preset. A preset can have several layers,
    // so the first one with this effect's engine is taken.
    if (const std::optional<EffectPresetRef> preset
        = hosts.builtInPreset ? hosts.builtInPreset(effect.presetID) : std::nullopt)
        for (const EffectInstance& layer : preset->instances())
            if (layer.engine == effect.engine) {
                fresh = layer;
                break;
            }
    // Reached also when a built-in preset was found but has no layer of this engine.
    if (!fresh && hosts.userPresetInstance)
        fresh = hosts.userPresetInstance(effect.presetID);
    const Engine* engine = Engines::find(effect.engine.toStdString());
    if (!fresh && !engine)
        return;
    EffectParams::update(model, clipID, effect.id, [&](EffectInstance& e) {
        // Preset settings replace the whole parameter set, so keys the preset lacks disappear. The
        // engine's defaults are written key by key and leave keys outside the table alone.
        if (fresh) {
            e.params = fresh->params;
        } else {
            for (const ParamDescriptor& param : engine->params)
                e.params.insert(QString::fromStdString(param.key), Keyframed(param.def));
        }
        // The mix becomes a constant 1 even when the preset's layer carries another value.
        e.mix = Keyframed(1.0);
    });
}

QString EffectPanelBody::suggestedName(const EffectInstance& effect, const InspectorHosts& hosts)
{
    QString name = QStringLiteral("Effect");
    // With no built-in preset and an engine named "Glow", the result is "Glow (mine)".
    if (const std::optional<EffectPresetRef> preset
        = hosts.builtInPreset ? hosts.builtInPreset(effect.presetID) : std::nullopt)
        name = preset->name;
    else if (const Engine* engine = Engines::find(effect.engine.toStdString()))
        name = QString::fromStdString(engine->name);
    return name + QStringLiteral(" (mine)");
}

} // namespace tx
