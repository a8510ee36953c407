// "Pitch Pro": automatic tuning to a key and scale or to one held pitch class, with a retune
// glide that relaxes while a note is held (Humanize), a whole transpose on top and a vibrato
// generator. The pitch tracker's estimates drive a pair of grain shifters.
#pragma once

#include "audio/fx_effect_def.h"
#include "audio/fx_kernel.h"
#include "audio/kernels/delay_line.h"
#include "audio/kernels/grain_shifter.h"
#include "audio/kernels/lfo.h"
#include "audio/kernels/pitch_tracker.h"
#include "audio/kernels/retune_glide.h"

#include <QStringList>
#include <cmath>

namespace tx {

class PitchProKernel : public FXKernel {
public:
    enum Param { key, scale, speed, human, amt, hold, trans, vdep, vrate, mix };
    static FXSpec effectDef();
    // "Off" followed by the twelve note names; entry h ≥ 1 is pitch class h − 1.
    static const QStringList& holdNames();
    // The note m (fractional MIDI) is tuned to: with hold ≤ 0 the nearest note of the key and
    // scale (choice indices), else the nearest note of pitch class hold − 1, whatever was sung.
    static double targetNote(double m, int hold, int keyIndex, float scaleIndex);

    explicit PitchProKernel(int paramCount)
        : FXKernel(paramCount)
        , dryL_(8)
        , dryR_(8)
    {
    }
    void reset() override;
    void process(float* left, float* right, int frames) override;
    // The shifters' held delay (half the longest grain and one sample), which the dry path is
    // delayed by too.
    int latencySamples() const override { return int(std::lround(shL_.latency())); }

    double ratio() const { return ratio_; }
    double targetRatio() const { return targetRatio_; }
    // Glide coefficient per sample of the current retune.
    double glide() const { return alpha_; }
    // The last detected note (0 when unvoiced) and the last target note plus transpose.
    float shownMidi() const { return shownMidi_; }
    float shownTarget() const { return shownTarget_; }
    double vibratoPhase() const { return vib_.phase; }

protected:
    void allocate(double sampleRate, int maxFrames) override;

private:
    void retune(double sr);

    PitchTracker tracker_;
    GrainShifter shL_, shR_;
    DelayLine dryL_, dryR_; // the dry path, as late as the shifters
    double ratio_ = 1;
    double targetRatio_ = 1;
    double alpha_ = 0;
    RetuneGlide glide_;
    LFO vib_;
    float shownMidi_ = 0;
    float shownTarget_ = 0;
};

} // namespace tx
