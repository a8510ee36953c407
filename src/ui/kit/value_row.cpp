/*
 * Joins a caption, a slider and a formatted read-out into one row in which the slider holds the
 * number. A movement comes in through the slider's signal, rewrites the read-out and then reaches
 * the setter. A value set from code goes to the slider first and is then read back for the text.
 */
#include "ui/kit/value_row.h"

#include "ui/kit/slider_track.h"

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
    RowParts::lineUp(this, caption_, slider_, readout_);
    slider_->setAccessibleName(label);
    RowParts::setText(readout_, readoutText());
    connect(slider_, &SliderTrack::valueChanged, this, [this](double v) {
        RowParts::setText(readout_, readoutText());
        // The setter may be empty: a caller can pass nullptr and ask value() when it needs the
        // number.
        if (set_)
            set_(v);
    });
}

void ValueRow::setLook(const Look& look)
{
    RowParts::setInk(caption_, look.soft);
    // The ink is a pointer to a member of Look, so the chosen role carries over and picks the new
    // look's colour.
    RowParts::setInk(readout_, look.*readoutInk_);
}

void ValueRow::setReadoutInk(QColor Look::*ink, const Look& look)
{
    readoutInk_ = ink;
    RowParts::setInk(readout_, look.*ink);
}

void ValueRow::setValue(double value)
{
    slider_->setValue(value);
    // Written here too, so the text does not depend on the slider signalling a value set from
    // code.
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
