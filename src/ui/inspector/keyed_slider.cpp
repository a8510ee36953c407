/*
 * Shows one animatable number through a slider, a read-out and a diamond, and turns input into
 * changed copies of it. A drag goes through dragged() and a diamond press through
 * diamondPressed(); both start from value_ and local_ and give their result to set_. After
 * construction value_ changes only in setValue(), so the read-out follows once the caller hands
 * the result back.
 */
#include "ui/inspector/keyed_slider.h"

#include "ui/inspector/key_diamond.h"
#include "ui/kit/row_parts.h"
#include "ui/kit/slider_track.h"

#include <QLabel>

namespace tx {

KeyedSlider::KeyedSlider(const QString& label, const Keyframed& value, double lo, double hi, double local,
    const Look& look, Setter set, const QString& format, QWidget* parent)
    : QWidget(parent)
    , label_(label)
    , value_(value)
    , local_(local)
    , look_(look)
    , set_(std::move(set))
    , format_(format)
    , caption_(RowParts::caption(label, look))
    , slider_(new SliderTrack(value.at(local), lo, hi, look))
    , readout_(RowParts::readout(RowParts::readoutWidth, look))
    , diamond_(new KeyDiamond(label, look))
{
    RowParts::lineUp(this, caption_, slider_, readout_, diamond_);
    slider_->setAccessibleName(label);

    connect(slider_, &SliderTrack::valueChanged, this, [this](double x) {
        // Calling an empty std::function throws, so without a setter the edit is dropped.
        if (set_)
            set_(dragged(value_, local_, x));
    });
    connect(diamond_, &QAbstractButton::clicked, this, [this] {
        if (set_)
            set_(diamondPressed(value_, local_));
    });
    showValue();
}

void KeyedSlider::setLook(const Look& look)
{
    look_ = look;
    RowParts::setInk(caption_, look.soft);
    RowParts::setInk(readout_, look.lcd);
}

void KeyedSlider::setValue(const Keyframed& value, double local)
{
    value_ = value;
    local_ = local;
    showValue();
}

void KeyedSlider::setRange(double lo, double hi)
{
    slider_->setRange(lo, hi);
}

QString KeyedSlider::readoutText() const
{
    return RowParts::printf(format_, shown());
}

QString KeyedSlider::diamondTooltip() const
{
    return tooltip(value_, local_);
}

void KeyedSlider::showValue()
{
    slider_->setValue(shown());
    RowParts::setText(readout_, readoutText());
    diamond_->setState(value_.hasKey(local_), !value_.keys.isEmpty());
    const QString tip = diamondTooltip();
    if (diamond_->toolTip() != tip)
        diamond_->setToolTip(tip);
}

Keyframed KeyedSlider::dragged(Keyframed k, double local, double x)
{
    if (!k.keys.isEmpty())
        k.setKey(local, x);
    else
        k.value = x;
    return k;
}

Keyframed KeyedSlider::diamondPressed(Keyframed k, double local)
{
    if (k.hasKey(local)) {
        k.removeKey(local);
        // A lone key holds one constant value, so it becomes the base and the animation ends: with
        // keys of 10 at 1 s and 50 at 3 s, a press at 3 s leaves an unanimated 10.
        if (k.keys.size() == 1) {
            k.value = k.keys.front().v;
            k.keys.clear();
        }
        return k;
    }
    // Read before the keys change, so that the new key holds what was on display.
    const double shownValue = k.at(local);
    // An unanimated 5 pressed at 2 s ends up with keys of 5 at 0 s and at 2 s.
    if (k.keys.isEmpty())
        k.setKey(0, k.value);
    k.setKey(local, shownValue);
    return k;
}

QString KeyedSlider::tooltip(const Keyframed& k, double local)
{
    if (k.keys.isEmpty())
        return QStringLiteral("Animate: add a keyframe here");
    if (k.hasKey(local))
        return QStringLiteral("Remove this keyframe");
    return QStringLiteral("Add a keyframe at the playhead");
}

} // namespace tx
