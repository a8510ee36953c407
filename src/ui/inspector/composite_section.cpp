/*
 * Builds the controls that decide how a clip is blended, keyed and masked, and ties them to the
 * clip in both directions. A user's change goes to the model as an edit of the clip named by
 * clip_.id, while refresh() takes a newer clip and writes its values into the controls. The
 * builders record the sliders they make in lists, from which refresh() and the label lookups work,
 * so they have to run before the first refresh().
 */
#include "ui/inspector/composite_section.h"

#include "editor/editor_model.h"
#include "editor/refusal.h"
#include "ui/inspector/keyed_slider.h"
#include "ui/inspector/mask_style_controls.h"
#include "ui/inspector/segmented.h"
#include "ui/kit/row_parts.h"
#include "ui/kit/value_row.h"
#include "ui/theme/spacing.h"
#include "ui/theme/tfonts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <array>

namespace tx {

namespace {

constexpr double greenHue = 120; // degrees
constexpr double blueHue = 225; // degrees

struct MaskRow {
    const char* label;
    Keyframed MaskSettings::*member;
    double lo;
    double hi;
};

// refresh() finds a slider by its index here, so the order is also that of maskSliders_. The size
// ranges start at 0.02, which leaves zero out, and go beyond 1.
const std::array<MaskRow, 4> maskTable {{
    {"Center X", &MaskSettings::cx, 0, 1},
    {"Center Y", &MaskSettings::cy, 0, 1},
    {"Width", &MaskSettings::w, 0.02, 1.5},
    {"Height", &MaskSettings::h, 0.02, 1.5},
}};

QFrame* divider()
{
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    return line;
}

QCheckBox* toggle(const QString& text, double size, QFont::Weight weight)
{
    auto* box = new QCheckBox(text);
    box->setFont(TFonts::body(size, weight));
    box->setCursor(Qt::PointingHandCursor);
    return box;
}

// Returns a widget that has no parent yet and hands its column back through the reference. The
// caller has to add the widget to a layout, which gives it an owner.
QWidget* stack(QVBoxLayout*& column)
{
    auto* w = new QWidget;
    column = new QVBoxLayout(w);
    column->setContentsMargins(Margins::none);
    return w;
}

} // namespace

// keyerRows_, chromaRows_, lumaRows_, maskRows_, feather_ and style_ are not in the initialiser
// list and hold no usable pointer until buildKeyer() and buildMask() have run. refresh()
// dereferences them, so it comes last.
CompositeSection::CompositeSection(
    EditorModel& model, const Clip& clip, const Look& look, ColorWell::Chooser choose, QWidget* parent)
    : Group2(QStringLiteral("Compositing"), look, new QWidget, true, nullptr, parent)
    , model_(model)
    , clip_(clip)
    , look_(look)
    , blendLabel_(new QLabel(QStringLiteral("Blend mode")))
    , blend_(new QComboBox)
    , replace_(new QPushButton(QStringLiteral("Replace Background…")))
    , keyer_(toggle(QStringLiteral("Keyer (green / blue screen)"), 11.5, QFont::DemiBold))
    , keyMode_(new Segmented({QStringLiteral("Chroma key"), QStringLiteral("Luma key")}))
    , green_(new QPushButton(QStringLiteral("Green screen")))
    , blue_(new QPushButton(QStringLiteral("Blue screen")))
    , mask_(toggle(QStringLiteral("Mask"), 11.5, QFont::DemiBold))
    , maskShape_(new Segmented({QStringLiteral("Rectangle"), QStringLiteral("Ellipse")}))
    , invert_(toggle(QStringLiteral("Invert mask"), 11, QFont::Normal))
{
    auto* column = new QVBoxLayout(content());
    column->setContentsMargins(Margins::none);

    auto* blendRow = new QHBoxLayout;
    blendRow->setContentsMargins(Margins::none);
    blendLabel_->setFont(TFonts::body(11));
    blendRow->addWidget(blendLabel_);
    // Items follow allBlendModes(), so a row number in the box is also an index into that list;
    // the handler below and refresh() both count on this.
    for (BlendMode mode : allBlendModes())
        blend_->addItem(label(mode));
    blend_->setAccessibleName(QStringLiteral("Blend mode"));
    blendRow->addWidget(blend_, 1);
    column->addLayout(blendRow);
    column->addWidget(divider());

    auto* replace = static_cast<QPushButton*>(replace_);
    replace->setIcon(RowParts::symbol(QStringLiteral("person.crop.rectangle.stack"), look.lcdGlass, 14));
    replace->setToolTip(replaceTooltip);
    replace->setCursor(Qt::PointingHandCursor);
    column->addWidget(replace_, 0, Qt::AlignLeft);
    column->addWidget(keyer_);

    column->addWidget(buildKeyer());
    column->addWidget(divider());

    column->addWidget(mask_);
    column->addWidget(buildMask(std::move(choose)));

    // activated comes only from a user's choice, not from setCurrentIndex(), so showing a clip
    // does not write to it. The check boxes use clicked for the same reason: it stays silent on
    // setChecked().
    connect(blend_, &QComboBox::activated, this, [this](int index) {
        const QList<BlendMode>& modes = allBlendModes();
        if (index < 0 || index >= modes.size())
            return;
        (void)model_.update(clip_.id, [mode = modes[index]](Clip& c) { c.blend = mode; });
    });
    connect(replace_, &QAbstractButton::clicked, this, [this] {
        // The model's operation keys the selected clip: this one.
        model_.setSelection(Selection::clip(clip_.id));
        showRefusal(model_, model_.replaceBackground());
    });
    connect(keyer_, &QCheckBox::clicked, this, [this](bool on) {
        switched(model_.update(clip_.id, [on](Clip& c) { c.key.enabled = on; }), QStringLiteral("Keyer"), on);
    });
    connect(keyMode_, &Segmented::chosen, this, [this](int index) {
        const auto mode = index == 1 ? KeySettings::Mode::luma : KeySettings::Mode::chroma;
        (void)model_.update(clip_.id, [mode](Clip& c) { c.key.mode = mode; });
    });
    // A preset writes the hue alone: tolerance, softness and spill keep their values, and the Key
    // color row shows 120 once refresh() has read the clip again.
    connect(green_, &QAbstractButton::clicked, this,
        [this] { (void)model_.update(clip_.id, [](Clip& c) { c.key.hue = greenHue; }); });
    connect(blue_, &QAbstractButton::clicked, this,
        [this] { (void)model_.update(clip_.id, [](Clip& c) { c.key.hue = blueHue; }); });
    connect(mask_, &QCheckBox::clicked, this, [this](bool on) {
        switched(model_.update(clip_.id, [on](Clip& c) { c.mask.enabled = on; }), QStringLiteral("Mask"), on);
    });
    connect(maskShape_, &Segmented::chosen, this, [this](int index) {
        const auto shape = index == 1 ? MaskSettings::Shape::ellipse : MaskSettings::Shape::rectangle;
        (void)model_.update(clip_.id, [shape](Clip& c) { c.mask.shape = shape; });
    });
    connect(invert_, &QCheckBox::clicked, this,
        [this](bool on) { (void)model_.update(clip_.id, [on](Clip& c) { c.mask.invert = on; }); });
    setLook(look);
    refresh(clip);
}

// Nests the chroma and luma stacks inside keyerRows_, below the mode switch. refresh() can then
// hide the whole keyer with one call and choose between the two stacks with two more.
QWidget* CompositeSection::buildKeyer()
{
    QVBoxLayout* keyColumn = nullptr;
    keyerRows_ = stack(keyColumn);
    keyColumn->addWidget(keyMode_);
    QVBoxLayout* chroma = nullptr;
    chromaRows_ = stack(chroma);
    auto* presets = new QHBoxLayout;
    presets->setContentsMargins(Margins::none);
    for (QAbstractButton* b : {green_, blue_}) {
        b->setFont(TFonts::body(10.5));
        b->setCursor(Qt::PointingHandCursor);
        presets->addWidget(b);
    }
    presets->addStretch(1);
    chroma->addLayout(presets);
    chroma->addWidget(keyRow(QStringLiteral("Key color"), &KeySettings::hue, 0, 360));
    chroma->addWidget(keyRow(QStringLiteral("Tolerance"), &KeySettings::tolerance, 0.02, 0.6));
    chroma->addWidget(keyRow(QStringLiteral("Softness"), &KeySettings::softness, 0, 0.4));
    chroma->addWidget(keyRow(QStringLiteral("Spill removal"), &KeySettings::spill, 0, 1));
    keyColumn->addWidget(chromaRows_);
    QVBoxLayout* luma = nullptr;
    lumaRows_ = stack(luma);
    luma->addWidget(keyRow(QStringLiteral("Low"), &KeySettings::lumaLow, 0, 1));
    luma->addWidget(keyRow(QStringLiteral("High"), &KeySettings::lumaHigh, 0, 1));
    keyColumn->addWidget(lumaRows_);
    return keyerRows_;
}

QWidget* CompositeSection::buildMask(ColorWell::Chooser choose)
{
    QVBoxLayout* maskColumn = nullptr;
    maskRows_ = stack(maskColumn);
    maskColumn->addWidget(maskShape_);
    const double local = model_.keyTime(clip_);
    for (const MaskRow& r : maskTable) {
        // The handler keeps its own copy of the member pointer because it is called after the loop
        // has ended. The inner lambda only borrows k and member, so it is good for the duration of
        // the update() call and no longer.
        auto* slider = new KeyedSlider(QString::fromUtf8(r.label), clip_.mask.*r.member, r.lo, r.hi, local,
            look_, [this, member = r.member](const Keyframed& k) {
                (void)model_.update(clip_.id, [&](Clip& c) { c.mask.*member = k; });
            });
        maskSliders_.append(slider);
        maskColumn->addWidget(slider);
    }
    // Feather lives in MaskSettings, which the member pointers of keyRows_ cannot address. It
    // joins rows_ so that row() finds it, and refresh() sets it separately.
    feather_ = new ValueRow(QStringLiteral("Feather"), clip_.mask.feather, 0, 200, look_,
        [this](double v) { (void)model_.update(clip_.id, [v](Clip& c) { c.mask.feather = v; }); });
    rows_.append(feather_);
    maskColumn->addWidget(feather_);
    maskColumn->addWidget(invert_);
    style_ = new MaskStyleControls(model_, clip_, look_, std::move(choose));
    maskColumn->addWidget(style_);
    return maskRows_;
}

// Registers the row twice: rows_ serves the lookup by label, keyRows_ lets refresh() read the
// field through the same member pointer the handler writes.
ValueRow* CompositeSection::keyRow(const QString& label, double KeySettings::*member, double lo, double hi)
{
    auto* row = new ValueRow(label, clip_.key.*member, lo, hi, look_,
        [this, member](double v) { (void)model_.update(clip_.id, [&](Clip& c) { c.key.*member = v; }); });
    rows_.append(row);
    keyRows_.append({row, member});
    return row;
}

QString CompositeSection::switchedText(const QString& what, bool on, const QString& clipName)
{
    // An unnamed clip gets no quotes: "Mask" switched off with an empty name gives "Mask off for
    // the clip."
    const QString name = clipName.isEmpty() ? QStringLiteral("the clip") : u'"' + clipName + u'"';
    return what + (on ? QStringLiteral(" on for ") : QStringLiteral(" off for ")) + name + u'.';
}

void CompositeSection::switched(const EditResult& result, const QString& what, bool on)
{
    // A switch whose effect may not show in the picture at once (no green in view, a mask the
    // size of the frame) says what it did.
    if (result.changed)
        model_.setStatus(switchedText(what, on, clip_.name));
    else
        showRefusal(model_, result);
}

void CompositeSection::setLook(const Look& look)
{
    Group2::setLook(look);
    look_ = look;
    RowParts::setInk(blendLabel_, look.soft);
    for (QWidget* w :
        {static_cast<QWidget*>(keyer_), static_cast<QWidget*>(mask_), static_cast<QWidget*>(invert_)})
        RowParts::setInk(w, look.text);
    QPalette tint = replace_->palette();
    tint.setColor(QPalette::Button, look.accent);
    tint.setColor(QPalette::ButtonText, look.lcdGlass);
    replace_->setPalette(tint);
}

// Matches the label exactly and returns the first hit, or null for an unknown label. Labels have
// to stay distinct across the keyer rows and Feather, since they share rows_.
ValueRow* CompositeSection::row(const QString& label) const
{
    for (ValueRow* r : rows_)
        if (r->label() == label)
            return r;
    return nullptr;
}

KeyedSlider* CompositeSection::maskSlider(const QString& label) const
{
    for (KeyedSlider* s : maskSliders_)
        if (s->label() == label)
            return s;
    return nullptr;
}

void CompositeSection::refresh(const Clip& clip)
{
    // The handlers read clip_.id and switched() reads clip_.name, so the copy has to follow the
    // clip on show.
    clip_ = clip;
    const KeySettings& key = clip.key;
    const MaskSettings& mask = clip.mask;
    {
        const QSignalBlocker blockBlend(blend_);
        // A blend mode absent from the list gives index -1, which leaves the box with nothing
        // selected.
        blend_->setCurrentIndex(int(allBlendModes().indexOf(clip.blend)));
        const QSignalBlocker blockKeyer(keyer_);
        keyer_->setChecked(key.enabled);
        const QSignalBlocker blockMask(mask_);
        mask_->setChecked(mask.enabled);
        const QSignalBlocker blockInvert(invert_);
        invert_->setChecked(mask.invert);
    }
    keyMode_->setIndex(key.mode == KeySettings::Mode::luma ? 1 : 0);
    maskShape_->setIndex(mask.shape == MaskSettings::Shape::ellipse ? 1 : 0);
    keyerRows_->setVisible(key.enabled);
    // These two flags follow the mode even while the keyer is off: with luma stored and the keyer
    // off, lumaRows_ is marked visible but stays off screen because its parent is hidden.
    chromaRows_->setVisible(key.mode == KeySettings::Mode::chroma);
    lumaRows_->setVisible(key.mode == KeySettings::Mode::luma);
    for (const auto& [row, member] : std::as_const(keyRows_))
        row->setValue(key.*member);
    maskRows_->setVisible(mask.enabled);
    const double local = model_.keyTime(clip);
    // Table and list run in step: at i = 2 the Width slider receives mask.w.
    for (std::size_t i = 0; i < maskTable.size(); ++i)
        maskSliders_[qsizetype(i)]->setValue(mask.*maskTable[i].member, local);
    feather_->setValue(mask.feather);
    style_->refresh(clip);
}

} // namespace tx
