/*
 * Builds the controls for one effect and keeps them in step with the stored effect. A control's
 * signal goes to store(), or to an operation on the whole effect, which edits the document;
 * documentChanged then leads to follow(), which reads the effect again and has showFX() write its
 * values into the widgets. Rows are made from the parameter descriptors and are replaced only when
 * the list of keys changes. Sliders work in positions from 0 to 1, so toSlider() and fromSlider()
 * stand between them and the parameter's own values. fx_ is the effect as last read, not a place
 * to edit.
 */
#include "ui/inspector/audio_fx_panel_body.h"

#include "audio/audio_edit_hooks.h"
#include "audio/audio_fx_kind_info.h"
#include "audio/audio_fx_operations.h"
#include "audio/audio_fx_values.h"
#include "audio/hvfx.h"
#include "editor/editor_document.h"
#include "ui/inspector/audio_eq_curve.h"
#include "ui/inspector/audio_symbol.h"
#include "ui/kit/menu_title.h"
#include "ui/kit/row_parts.h"
#include "ui/kit/slider_track.h"
#include "ui/theme/spacing.h"
#include "ui/theme/tfonts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace tx {

namespace {

QString text(const std::string& s)
{
    return QString::fromStdString(s);
}

// A double-click on a parameter's slider puts the parameter back to its default.
class DefaultOnDoubleClick : public QObject {
public:
    DefaultOnDoubleClick(std::function<void()> reset, QObject* parent)
        : QObject(parent)
        , reset_(std::move(reset))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonDblClick
            && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            // Returning true keeps the double-click from the slider. Qt has by then delivered the
            // first press and release as an ordinary click, so only the second press is replaced
            // by the reset.
            reset_();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> reset_;
};

// The order counts too: follow() compares two of these lists, so the same keys in another order
// make new rows.
QList<std::string> keysOf(const std::vector<ParamDescriptor>& params)
{
    QList<std::string> keys;
    for (const ParamDescriptor& s : params)
        keys.append(s.key);
    return keys;
}

} // namespace

double AudioFXPanelBody::toSlider(const ParamDescriptor& desc, double value)
{
    const double lo = desc.min, hi = desc.max;
    // An empty or reversed range, or a bound that is NaN, ends here, before the division by hi -
    // lo or by the logarithm of hi / lo.
    if (!(hi > lo))
        return 0;
    const double c = std::min(std::max(value, lo), hi);
    // From 20 to 20000, a value of 200 gives log(10) / log(1000) = 1/3. On a linear range from -24
    // to 24, a value of 6 gives 30 / 48 = 0.625.
    if (desc.log)
        return std::log(c / lo) / std::log(hi / lo);
    return (c - lo) / (hi - lo);
}

// The inverse of toSlider() inside the range: with 20 to 20000, position 1/3 gives 20 * 1000^(1/3)
// = 200. The position is not clamped, so one outside 0 to 1 gives a value outside the range.
double AudioFXPanelBody::fromSlider(const ParamDescriptor& desc, double position)
{
    const double lo = desc.min, hi = desc.max;
    if (desc.log)
        return lo * std::pow(hi / lo, position);
    return lo + position * (hi - lo);
}

QString AudioFXPanelBody::format(const ParamDescriptor& desc, double v)
{
    const std::string& u = desc.unit;
    auto f = [](const char* fmt, double x) { return QString::asprintf(fmt, x); };
    if (u == "%")
        return f("%.0f%%", v);
    if (u == "ct")
        return f("%.0f ct", v);
    if (u == "bit")
        return f("%.0f bit", v);
    // The unit is chosen before rounding: 1500 reads 1.5 kHz, while 999.6 still reads 1000 Hz.
    if (u == "Hz")
        return v >= 1000 ? f("%.1f kHz", v / 1000) : f("%.0f Hz", v);
    if (u == "kHz")
        return f("%.1f kHz", v);
    if (u == "dB")
        return f("%+.1f dB", v);
    if (u == "ms")
        return f("%.0f ms", v);
    if (u == ":1")
        return f("%.1f:1", v);
    if (u == "st")
        return f("%+.0f st", v);
    if (u == "cents")
        return f("%+.0f \u00A2", v);
    // Without a known unit the maximum decides: up to 1 the value is a fraction, so 0.25 reads
    // 25%; above that it is a plain number with one decimal.
    return desc.max <= 1 ? f("%.0f%%", v * 100) : f("%.1f", v);
}

ValueControl::Scale AudioFXPanelBody::scale(const ParamDescriptor& desc)
{
    using Unit = ValueControl::Unit;
    ValueControl::Scale scale;
    scale.valueAt = [desc](double position) { return fromSlider(desc, position); };
    scale.positionOf = [desc](double value) { return toSlider(desc, value); };
    const std::string& u = desc.unit;
    // The number in a Unit is how much of the parameter's own unit one typed unit is worth: 1000
    // for kHz on a Hz parameter, 0.001 for Hz on a kHz one.
    auto one = [](const char* name) { return Unit {{QString::fromUtf8(name)}, 1}; };
    if (u == "Hz") {
        // Written as format() shows it: kilohertz from 1000 Hz up (a stored 1000 read back from its
        // slider position may fall a hair short).
        scale.units = {one("Hz"), Unit {{QStringLiteral("kHz")}, 1000}};
        // Returns an index into units, 0 for Hz and 1 for kHz. The tolerance moves the switch to
        // 0.000001 Hz below 1000.
        scale.unitFor = [](double v) { return v >= 1000 * (1 - 1e-9) ? 1 : 0; };
    } else if (u == "kHz") {
        scale.units = {one("kHz"), Unit {{QStringLiteral("Hz")}, 0.001}};
    } else if (u == "cents") {
        scale.units = {Unit {{QStringLiteral("\u00A2"), QStringLiteral("cents"), QStringLiteral("ct")}, 1}};
    } else if (u == "bit") {
        scale.units = {Unit {{QStringLiteral("bit"), QStringLiteral("bits")}, 1}};
    } else if (u == "%" || u == "ct" || u == "dB" || u == "ms" || u == ":1" || u == "st") {
        scale.units = {one(u.c_str())};
    } else if (desc.max <= 1) {
        scale.units = {Unit {{QStringLiteral("%")}, 0.01}}; // a fraction, shown in percent
    }
    return scale;
}

int AudioFXPanelBody::choiceIndex(double value)
{
    // 1.4 gives 1 and 1.5 gives 2; -0.5 gives -1, which a combo box shows as no selection.
    return int(std::round(value)); // std::round: halves away from zero
}

AudioFXPanelBody::AudioFXPanelBody(EditorDocument& model, const QUuid& owner, const QUuid& fxID,
    const Look& look, Meters meters, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , owner_(owner)
    , fxID_(fxID)
    , look_(look)
    , makeMeters_(std::move(meters))
    , blurb_(new QLabel)
    , enabled_(new QCheckBox)
    , presets_(new QToolButton)
    , reset_(new QPushButton(QStringLiteral("Reset")))
    , remove_(new QPushButton)
    , rowsLayout_(new QVBoxLayout)
    , note_(new QLabel(denoiseNote))
{
    // Should the lookup below find nothing, fx_ stays a default effect that carries the requested
    // id.
    fx_.id = fxID;
    if (const std::optional<AudioFX> found = audioFX(model, owner, fxID))
        fx_ = *found;

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Spacing::wide);
    blurb_->setFont(TFonts::body(11.5));
    blurb_->setWordWrap(true);
    blurb_->setTextFormat(Qt::PlainText);
    column->addWidget(blurb_);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    enabled_->setFont(TFonts::body(12, QFont::Black));
    enabled_->setCursor(Qt::PointingHandCursor);
    buttons->addWidget(enabled_);
    buttons->addStretch(1);
    presets_->setText(QStringLiteral("Presets"));
    presets_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    presets_->setPopupMode(QToolButton::InstantPopup);
    presets_->setFont(TFonts::body(10.5));
    presets_->setMenu(new QMenu(presets_));
    buttons->addWidget(presets_);
    reset_->setFont(TFonts::body(10.5));
    buttons->addWidget(reset_);
    remove_->setAccessibleName(QStringLiteral("Remove"));
    remove_->setToolTip(QStringLiteral("Remove"));
    buttons->addWidget(remove_);
    column->addLayout(buttons);

    // The kind is read once: the curve, the meters and the note's visibility are settled in this
    // constructor, and follow() does not revisit them. An effect id is therefore expected to keep
    // its kind.
    if (fx_.kind == AudioFXKind::eq) {
        curve_ = new EQCurve(fx_, look);
        column->addWidget(curve_);
    }
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    column->addWidget(line);
    if (fx_.kind == AudioFXKind::harmonvale && makeMeters_) {
        // The factory may be absent or may return null; both leave meters_ null and add nothing to
        // the column.
        meters_ = makeMeters_(fxID, look);
        if (meters_) {
            meters_->setFixedHeight(metersHeight);
            column->addWidget(meters_);
        }
    }
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    rowsLayout_->setSpacing(Spacing::row);
    column->addLayout(rowsLayout_);
    note_->setFont(TFonts::body(10.5));
    note_->setWordWrap(true);
    note_->setVisible(fx_.kind == AudioFXKind::denoise);
    column->addWidget(note_);
    column->addStretch(1);

    connect(enabled_, &QCheckBox::clicked, this,
        [this](bool on) { changeAudioFX(model_, owner_, fxID_, [on](AudioFX& f) { f.enabled = on; }); });
    connect(reset_, &QPushButton::clicked, this, [this] {
        // Reset replaces the whole parameter map, so keys missing from the defaults are dropped;
        // the enabled flag is left as it is.
        const QMap<QString, double> d = defaults(fx_, audioEffects(model_).catalog());
        changeAudioFX(model_, owner_, fxID_, [d](AudioFX& f) { f.params = d; });
    });
    connect(remove_, &QPushButton::clicked, this, [this] { removeAudioFX(model_, owner_, fxID_); });
    connect(presets_->menu(), &QMenu::aboutToShow, this, [this] {
        QMenu* menu = presets_->menu();
        menu->clear();
        for (const AudioFXPreset& preset : presetList(fx_, audioEffects(model_).catalog())) {
            // A catalogue preset is the whole set of values; a built-in one changes its keys over
            // the kind's defaults.
            const QMap<QString, double> params = fx_.kind == AudioFXKind::harmonvale
                ? preset.second
                : makeAudioFX(fx_.kind, preset.second).params;
            // Each action owns a copy of the values worked out when the menu opened, and choosing
            // it replaces the whole map rather than merging into it.
            menu->addAction(menuText(preset.first), this, [this, params] {
                changeAudioFX(model_, owner_, fxID_, [params](AudioFX& f) { f.params = params; });
            });
        }
    });
    connect(&model_, &EditorDocument::documentChanged, this, &AudioFXPanelBody::follow);
    setLook(look);
    // New rows carry no values yet, so showFX() has to come after them.
    rebuildRows();
    showFX(fx_);
}

void AudioFXPanelBody::setLook(const Look& look)
{
    look_ = look;
    RowParts::setInk(blurb_, look.soft);
    RowParts::setInk(enabled_, look.text);
    RowParts::setInk(note_, look.muted);
    presets_->setIcon(audioSymbol(QStringLiteral("list.star"), look.soft));
    reset_->setIcon(audioSymbol(QStringLiteral("arrow.counterclockwise"), look.soft));
    const QIcon trash = audioSymbol(QStringLiteral("trash"), Look::c(0xFF5A4A));
    remove_->setIcon(trash);
    remove_->setText(trash.isNull() ? QStringLiteral("Remove") : QString());
    if (curve_)
        curve_->setLook(look);
    for (const Row& r : std::as_const(rows_)) {
        RowParts::setInk(r.label, look.soft);
        if (r.readout)
            RowParts::setInk(r.readout, look.lcd);
        // Only controls that implement Themed restyle themselves; for the plain combo boxes and
        // check boxes the cast gives null.
        if (auto* themed = dynamic_cast<Themed*>(r.control))
            themed->setLook(look);
    }
}

QWidget* AudioFXPanelBody::control(const QString& key) const
{
    for (const Row& r : rows_)
        if (text(r.desc.key) == key)
            return r.control;
    return nullptr;
}

QLabel* AudioFXPanelBody::readout(const QString& key) const
{
    for (const Row& r : rows_)
        if (text(r.desc.key) == key)
            return r.readout;
    return nullptr;
}

void AudioFXPanelBody::follow()
{
    const std::optional<AudioFX> now = audioFX(model_, owner_, fxID_);
    if (!now)
        return; // the panel shows its own placeholder
    const AudioCatalog& catalog = audioEffects(model_).catalog();
    // Compared before fx_ is overwritten, since it is the old key list that tells whether the
    // present widgets still fit.
    const bool sameRows = keysOf(effectDefs(*now, catalog)) == keysOf(effectDefs(fx_, catalog));
    fx_ = *now;
    if (!sameRows)
        rebuildRows();
    showFX(fx_);
}

void AudioFXPanelBody::rebuildRows()
{
    // Deletion waits for the event loop because the change may come from a signal of one of these
    // very controls, which must not be destroyed while it is still emitting. Hiding takes the old
    // rows off the panel at once.
    for (const Row& r : std::as_const(rows_)) {
        r.row->hide();
        r.row->deleteLater();
    }
    rows_.clear();
    for (const ParamDescriptor& desc : effectDefs(fx_, audioEffects(model_).catalog())) {
        const Row r = makeRow(desc);
        rowsLayout_->addWidget(r.row);
        rows_.append(r);
    }
}

AudioFXPanelBody::Row AudioFXPanelBody::makeRow(const ParamDescriptor& desc)
{
    Row r;
    r.desc = desc;
    r.row = new QWidget;
    auto* line = new QHBoxLayout(r.row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(Spacing::row);
    r.label = RowParts::caption(text(desc.label), look_, labelWidth);
    line->addWidget(r.label, 0, Qt::AlignVCenter);
    const QString key = text(desc.key);
    if (desc.control == ParamDescriptor::Control::choice) {
        auto* box = new QComboBox;
        for (const std::string& c : desc.choices)
            box->addItem(text(c));
        box->setAccessibleName(text(desc.label));
        // activated is emitted only for a choice by the user, so showFX() setting the index does
        // not write back. The index itself is the stored value.
        connect(box, &QComboBox::activated, this, [this, key](int i) { store(key, i); });
        line->addWidget(box, 1);
        r.control = box;
    } else if (desc.control == ParamDescriptor::Control::toggle) {
        auto* toggle = new QCheckBox;
        toggle->setAccessibleName(text(desc.label));
        toggle->setCursor(Qt::PointingHandCursor);
        connect(toggle, &QCheckBox::clicked, this, [this, key](bool on) { store(key, on ? 1 : 0); });
        line->addWidget(toggle);
        line->addStretch(1);
        r.control = toggle;
    } else {
        // The track spans 0 to 1 whatever the parameter's range; the mapping happens in the
        // handler below and in showFX().
        auto* slider = new SliderTrack(0, 0, 1, look_);
        slider->setAccessibleName(text(desc.label));
        // A typed value is stored as typed; a position only reaches it within rounding.
        connect(slider, &SliderTrack::valueChanged, this, [this, key, desc, slider](double p) {
            store(key, slider->typedValue().value_or(fromSlider(desc, p)));
        });
        // The filter is a child of the slider and is deleted with it; the default is copied so
        // that it does not depend on desc.
        slider->installEventFilter(
            new DefaultOnDoubleClick([this, key, d = desc.def] { store(key, d); }, slider));
        slider->setToolTip(sliderTip);
        line->addWidget(slider, 1, Qt::AlignVCenter);
        r.readout = RowParts::readout(readoutWidth, look_);
        line->addWidget(r.readout, 0, Qt::AlignVCenter);
        slider->setScale(scale(desc));
        slider->typeFrom(r.readout);
        r.control = slider;
    }
    return r;
}

void AudioFXPanelBody::showFX(const AudioFX& fx)
{
    const AudioCatalog& catalog = audioEffects(model_).catalog();
    RowParts::setText(blurb_, displayBlurb(fx, catalog));
    {
        const QSignalBlocker block(enabled_);
        enabled_->setChecked(fx.enabled);
    }
    enabled_->setText(fx.enabled ? QStringLiteral("On") : QStringLiteral("Bypassed"));
    if (curve_)
        curve_->setFX(fx);
    for (const Row& r : std::as_const(rows_)) {
        const double value = v(fx, text(r.desc.key), catalog);
        if (auto* box = qobject_cast<QComboBox*>(r.control)) {
            const QSignalBlocker block(box);
            box->setCurrentIndex(choiceIndex(value));
        } else if (auto* toggle = qobject_cast<QCheckBox*>(r.control)) {
            const QSignalBlocker block(toggle);
            // store() writes 1 or 0 for a toggle; for a value in between, 0.5 itself still counts
            // as off.
            toggle->setChecked(value > 0.5);
        } else if (auto* slider = qobject_cast<SliderTrack*>(r.control)) {
            slider->setValue(toSlider(r.desc, value));
            // The text is formatted from the stored value, not from the slider's position, so the
            // rounding of the mapping does not show in it.
            RowParts::setText(r.readout, format(r.desc, value));
        }
    }
}

// Adds the key if the effect does not hold it yet. The widgets are not updated here: the new text
// arrives through documentChanged, follow() and showFX().
void AudioFXPanelBody::store(const QString& key, double value)
{
    changeAudioFX(model_, owner_, fxID_, [key, value](AudioFX& f) { f.params[key] = value; });
}

} // namespace tx
