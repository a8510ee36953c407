/*
 * Joins a caption, a slider and a formatted readout in one row. The slider holds the number and
 * the row keeps no copy, so value() and the readout text are both read from it. A change comes in
 * through setValue() or through the slider's moved signal, and both paths rewrite the readout.
 */
#include "ui/inspector/value_row.h"

#include "ui/inspector/slider_track.h"

#include <QHBoxLayout>
#include <QLabel>

namespace tx {

ValueRow::ValueRow(const QString& label, double value, double lo, double hi, const Look& look, Setter set,
    const QString& format, int readoutWidth, int captionWidth, QWidget* parent)
    : QWidget(parent)
    , label_(label)
    , format_(format)
    , set_(std::move(set))
    , caption_(RowParts::caption(label, look, captionWidth))
    , slider_(new SliderTrack(value, lo, hi, look))
    , readout_(RowParts::readout(readoutWidth, look))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(RowParts::spacing);
    row->addWidget(caption_, 0, Qt::AlignVCenter);
    row->addWidget(slider_, 1, Qt::AlignVCenter);
    row->addWidget(readout_, 0, Qt::AlignVCenter);
    slider_->setAccessibleName(label);
    RowParts::setText(readout_, readoutText());
    // The readout is rewritten before the setter runs, so the text is already current if the
    // setter does long work. An empty setter is allowed: the row then just updates its readout.
    connect(slider_, &SliderTrack::moved, this, [this](double v) {
        RowParts::setText(readout_, readoutText());
        if (set_)
            set_(v);
    });
}

void ValueRow::setLook(const Look& look)
{
    RowParts::setInk(caption_, look.soft);
    RowParts::setInk(readout_, look.lcd);
}

void ValueRow::setValue(double value)
{
    slider_->setValue(value);
    RowParts::setText(readout_, readoutText());
}

double ValueRow::value() const
{
    return slider_->value();
}

QString ValueRow::readoutText() const
{
    return RowParts::printf(format_, slider_->value());
}

} // namespace tx
