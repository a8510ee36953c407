/*
 * Shows an effect's input peak, output peak and gain reduction on three level meters beside a
 * text. Each meter owns a closure that looks the kernel up by the effect's id at every reading, so
 * no kernel is kept alive between readings. The closures share ownership of the effects object and
 * capture nothing of this widget. Gain reduction is converted first, so that it can use the same
 * kind of meter as the peaks.
 */
#include "ui/mixer/harmonvale_meters.h"

#include "audio/fx_kernel.h"
#include "audio/hvfx.h"
#include "ui/kit/row_parts.h"
#include "ui/mixer/level_meter.h"
#include "ui/theme/spacing.h"
#include "ui/theme/tfonts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <cmath>

namespace tx {

float HarmonvaleMeters::take(const HVFX& effects, const QUuid& fxID, int slot)
{
    // Held only for this one reading.
    const std::shared_ptr<FXKernel> kernel = effects.kernel(fxID);
    // An effect without a kernel reads as 0.
    if (!kernel)
        return 0;
    return kernel->takeDecayed(FXKernel::Meter(slot), decay);
}

// Spreads 0 to 24 dB of reduction over the 60 dB below full scale and returns the matching
// amplitude: 0 gives −60 dB or 0.001, 12 gives −30 dB or about 0.032, and 24 or more gives 1.
float HarmonvaleMeters::reductionReading(float dB)
{
    // A comparison with NaN is false, so NaN needs its own test; it shows as full reduction.
    const float g = std::isnan(dB) || dB >= 24 ? 24 : dB;
    return float(std::pow(10.0, (g / 24.0 * 60 - 60) / 20));
}

HarmonvaleMeters::HarmonvaleMeters(
    std::shared_ptr<const HVFX> effects, const QUuid& fxID, const Look& look, QWidget* parent)
    : QWidget(parent)
    , look_(look)
    , in_(new LevelMeter([effects, fxID] { return take(*effects, fxID, FXKernel::inputPeak); }, look))
    , out_(new LevelMeter([effects, fxID] { return take(*effects, fxID, FXKernel::outputPeak); }, look))
    , gr_(new LevelMeter(
          [effects, fxID] { return reductionReading(take(*effects, fxID, FXKernel::gainReduction)); }, look))
    , text_(new QLabel(explanation))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(Spacing::section);
    row->addWidget(column(QStringLiteral("IN"), in_), 0, Qt::AlignBottom);
    row->addWidget(column(QStringLiteral("OUT"), out_), 0, Qt::AlignBottom);
    row->addWidget(column(QStringLiteral("GR"), gr_), 0, Qt::AlignBottom);
    text_->setFont(TFonts::body(10));
    text_->setWordWrap(true);
    text_->setTextFormat(Qt::PlainText);
    row->addWidget(text_, 0, Qt::AlignBottom);
    row->addStretch(1);
    // Runs after the columns are built, because it inks the captions that column() has gathered in
    // labels_.
    setLook(look);
}

QWidget* HarmonvaleMeters::column(const QString& label, LevelMeter* meter)
{
    auto* holder = new QWidget;
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Spacing::snug);
    // The stretch gives the meter the spare height, while the caption keeps its own.
    column->addWidget(meter, 1, Qt::AlignHCenter);
    auto* caption = new QLabel(label);
    caption->setFont(TFonts::body(8.5, QFont::Black));
    caption->setAlignment(Qt::AlignHCenter);
    column->addWidget(caption);
    labels_.append(caption);
    return holder;
}

void HarmonvaleMeters::setLook(const Look& look)
{
    look_ = look;
    for (LevelMeter* m : {in_, out_, gr_}) {
        m->setLook(look);
        // Set after the look, so the black ground stands whatever setLook() does to the
        // background.
        m->setBackground(Qt::black);
    }
    // The const view keeps the loop from detaching a shared Qt list.
    for (QLabel* l : std::as_const(labels_))
        RowParts::setInk(l, look.muted);
    RowParts::setInk(text_, look.muted);
    update();
}

void HarmonvaleMeters::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath ground;
    ground.addRoundedRect(QRectF(rect()), 6, 6);
    p.fillPath(ground, QColor(0, 0, 0, 77));
}

} // namespace tx
