// "Harmony Engine": two in-key harmony voices built on the corrected lead note. A PitchTracker
// follows the mono sum; each voice is the mono sum delayed a few milliseconds and transposed by a
// GrainShifter, detuned by a slow sine under Humanize, and faded out within about 20 ms when the
// voice stops being voiced. The lead passes at Lead Level.
#pragma once

#include "audio/delay_line.h"
#include "audio/fx_effect_def.h"
#include "audio/fx_kernel.h"
#include "audio/kernels/grain_shifter.h"
#include "audio/kernels/lfo.h"
#include "audio/kernels/pitch_tracker.h"

#include <QStringList>
#include <array>
#include <span>

namespace tx {

class HarmonyKernel : public FXKernel {
public:
    enum Param { key, scale, v1, v2, v1g, v2g, spread, human, dry };
    static FXSpec effectDef();

    // The voice choices; index c moves steps[c] scale steps in a seven-note scale, semis[c]
    // semitones in any other.
    static const QStringList& intervals();
    static constexpr std::array<int, 11> steps {0, 2, 3, 4, 5, 7, -2, -3, -4, -5, -7};
    static constexpr std::array<int, 11> semis {0, 4, 5, 7, 9, 12, -3, -5, -7, -8, -12};
    // Transposition ratio of a voice set to choice (rounded; ≤ 0 is "Off") over a detected pitch of
    // midi (fractional MIDI note), relative to that uncorrected pitch.
    static double ratio(float choice, double midi, int key, std::span<const int> scale);

    explicit HarmonyKernel(int paramCount)
        : FXKernel(paramCount)
        , sh1_(4096)
        , sh2_(4096)
        , d1_(8)
        , d2_(8)
    {
    }
    void prepare(double sampleRate, int maxFrames) override;
    void reset() override;
    void process(float* left, float* right, int frames) override;

    double voiceRatio(int voice) const { return voice == 0 ? r1_ : r2_; }
    float gate() const { return gate_; }

private:
    PitchTracker tracker_;
    GrainShifter sh1_, sh2_;
    DelayLine d1_, d2_; // 50 ms of the mono sum once prepared
    double r1_ = 1, r2_ = 1; // applied ratios
    double t1_ = 1, t2_ = 1; // target ratios
    LFO lfo1_, lfo2_;
    bool voiced_ = false;
    float gate_ = 0; // smoothed voiced flag
};

} // namespace tx
