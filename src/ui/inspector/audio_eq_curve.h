// The equaliser's response drawn over 20 Hz … 20 kHz on a logarithmic axis, ±18 dB over the
// height, with bars at −12, 0 and +12 dB. The level comes from the same filter sections the
// processor runs (eqStages), so the drawn curve is the sound. Main thread only.
#pragma once

#include "model/audio_fx.h"
#include "ui/kit/themed.h"

#include <QWidget>

namespace tx {

class EQCurve : public QWidget, public Themed {
    Q_OBJECT
public:
    static constexpr int curveHeight = 90; // points
    static constexpr int points = 161;

    EQCurve(const AudioFX& fx, const Look& look, QWidget* parent = nullptr);

    void setLook(const Look& look) override;
    void setFX(const AudioFX& fx);

    // The level in dB at f Hz of the equaliser's filter sections.
    static double response(const AudioFX& fx, double f);
    // The curve's points in a w × h canvas (y down): frequency 20 · 1000^t at x = t · w, and
    // y = h/2 − (h/2) · clamp(level / 18, −1, 1); a level that is not a number is drawn at the top.
    static QPolygonF curve(const AudioFX& fx, double w, double h);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AudioFX fx_;
    Look look_;
};

} // namespace tx
