// "Pitch Pro": automatic tuning to a key and scale or to one held pitch class, with a retune
// glide that relaxes while a note is held (Humanize), a whole transpose on top and a vibrato
// generator, all on a PitchRetuner.
#pragma once

#include "audio/fx_effect_def.h"
#include "audio/fx_kernel.h"
#include "audio/kernels/lfo.h"
#include "audio/kernels/pitch_retuner.h"

#include <QStringList>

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
    {
    }
    void prepare(double sampleRate, int maxFrames) override;
    void reset() override;
    void process(float* left, float* right, int frames) override;
    // The shifters' held delay (half the longest grain and one sample), which the dry path is
    // delayed by too.
    int latencySamples() const override { return retuner_.latencySamples(); }

    double ratio() const { return retuner_.ratio(); }
    double targetRatio() const { return retuner_.targetRatio(); }
    // Glide coefficient per sample of the current retune.
    double glide() const { return retuner_.alpha(); }
    // The last detected note (0 when unvoiced) and the last target note plus transpose.
    float shownMidi() const { return shownMidi_; }
    float shownTarget() const { return shownTarget_; }
    double vibratoPhase() const { return vib_.phase; }

private:
    void retune(double sr);

    PitchRetuner retuner_;
    LFO vib_;
    float shownMidi_ = 0;
    float shownTarget_ = 0;
};

} // namespace tx
