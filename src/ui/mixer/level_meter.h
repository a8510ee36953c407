// A vertical peak meter: a bar from green at the bottom through yellow to red at the top on a
// −60 … 0 dB scale, and a red clip flag along its top edge above −0.5 dB. It knows nothing of
// tracks: its owner hands it a function giving the current linear peak, which the meter ticker
// calls once per tick while the meter is visible. A redraw happens only when the bar moved by
// more than 0.002 of the scale or the flag changed, and then only when the drawn bar moved by a
// pixel or the flag changed, and only over the band that changed. The meter is opaque, so its
// repaint never reaches the widgets behind it. Main thread only.
#pragma once

#include "ui/kit/themed.h"

#include <QWidget>
#include <functional>

namespace tx {

class LevelMeter : public QWidget, public Themed {
    Q_OBJECT
public:
    using Read = std::function<float()>;
    static constexpr int meterWidth = 14;
    static constexpr int flagHeight = 4; // the clip flag's band along the top edge

    LevelMeter(Read read, const Look& look, QWidget* parent = nullptr);
    ~LevelMeter() override;

    void setLook(const Look& look) override;
    void setRead(Read read) { read_ = std::move(read); }
    // The meter is opaque: this colour fills its corners outside the rounded frame (the colour of
    // what it sits on; the look's well colour by default).
    void setBackground(const QColor& color);

    // The bar's share of the height for a linear peak: (dB + 60) / 60 within 0 … 1 (not a number: 0).
    static double fraction(float peak);
    static bool clipping(float peak);

    // One reading: asks the read function and repaints when the level or the flag changed.
    void tick();
    double shownFraction() const { return lastFrac_; }
    bool shownClip() const { return lastClip_; }
    // How many readings changed what is drawn (tests and the benchmark).
    int redraws() const { return redraws_; }

    QSize sizeHint() const override { return {meterWidth, 80}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int barHeight(double frac) const; // pixels

    Read read_;
    Look look_;
    QColor background_;
    double lastFrac_ = -1; // never a real fraction, so the first reading draws
    bool lastClip_ = false;
    int drawnBar_ = -1; // pixels of bar painted or asked to be painted; −1 before the first
    bool drawnClip_ = false;
    int redraws_ = 0;
};

} // namespace tx
