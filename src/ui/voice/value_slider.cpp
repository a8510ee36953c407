/*
 * Ties a slider of whole positions to a value in a real range. A move by the user turns the
 * position into a value, updates the readout and emits valueChanged; setValue() goes the other way
 * and emits nothing.
 */
#include "ui/voice/value_slider.h"

#include "ui/theme/tfonts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <algorithm>
#include <cmath>

namespace tx {

ValueSlider::ValueSlider(
    const QString& label, double value, double low, double high, const QString& format, QWidget* parent)
    : QWidget(parent)
    , label_(label)
    , value_(std::clamp(value, low, high))
    , low_(low)
    , high_(high)
    , format_(format)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(label, this));
    slider_ = new QSlider(Qt::Horizontal, this);
    slider_->setRange(0, steps);
    row->addWidget(slider_, 1);
    readout_ = new QLabel(this);
    readout_->setFont(TFonts::lcd(11));
    readout_->setFixedWidth(64);
    readout_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(readout_);
    setValue(value_);
    connect(slider_, &QSlider::valueChanged, this, [this](int position) {
        // In a range of -30 to 0, position 250 of 1000 gives -30 + 30 * 0.25 = -22.5.
        value_ = low_ + (high_ - low_) * double(position) / steps;
        readout_->setText(readout());
        emit valueChanged(value_);
    });
}

void ValueSlider::setValue(double v)
{
    value_ = std::clamp(std::isfinite(v) ? v : low_, low_, high_);
    {
        // Unblocked, the slider's signal would replace value_ with the nearest step and emit
        // valueChanged. In a range of 0 to 1, 0.1234 sits at position 123 but stays 0.1234.
        const QSignalBlocker block(slider_);
        // high_ must be above low_, as their difference is the divisor.
        slider_->setValue(int(std::lround((value_ - low_) / (high_ - low_) * steps)));
    }
    readout_->setText(readout());
}

QString ValueSlider::readout() const
{
    // The format must take exactly one double.
    return QString::asprintf(format_.toUtf8().constData(), value_);
}

} // namespace tx
