// The live meters of one catalogue effect instance: input peak, output peak and gain reduction
// (a full bar is 24 dB), with a two-line explanation beside them. Each meter reads its slot of
// the instance's live kernel, registered with the catalogue effects it is given, once per tick of
// the meter ticker and lowers it to 0.82 of itself; without a live kernel the bars stay empty.
// Main thread; the render thread raises the slots.
#pragma once

#include "ui/kit/themed.h"

#include <QUuid>
#include <QWidget>
#include <memory>

class QLabel;

namespace tx {

class HVFX;
class LevelMeter;

class HarmonvaleMeters : public QWidget, public Themed {
    Q_OBJECT
public:
    static constexpr float decay = 0.82f;
    static inline const QString explanation
        = QStringLiteral("Live levels while the timeline plays.\nGR: how much a dynamics effect turns the "
                         "sound down (full bar = 24 dB).");

    HarmonvaleMeters(
        std::shared_ptr<const HVFX> effects, const QUuid& fxID, const Look& look, QWidget* parent = nullptr);

    void setLook(const Look& look) override;

    // The slot's running maximum, lowered to 0.82 of itself; 0 without a live kernel in `effects`.
    static float take(const HVFX& effects, const QUuid& fxID, int slot);
    // The reading a gain reduction of `dB` gives on the −60 … 0 dB meter: 24 dB or more (or not a
    // number) is full scale, 0 dB empty, linear in between.
    static float reductionReading(float dB);

    LevelMeter* input() const { return in_; }
    LevelMeter* output() const { return out_; }
    LevelMeter* reduction() const { return gr_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* column(const QString& label, LevelMeter* meter);

    Look look_;
    LevelMeter* in_;
    LevelMeter* out_;
    LevelMeter* gr_;
    QList<QLabel*> labels_;
    QLabel* text_;
};

} // namespace tx
