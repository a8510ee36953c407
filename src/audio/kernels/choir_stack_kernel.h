// "Choir & Stack": one voice into a stereo stack of 2, 4, 6 or 8 grain-shifted copies, each
// detuned by its own drifting amount, late by its own amount and panned to its own place, with an
// optional octave layer in the middle. The shifters' grain follows the tracked pitch.
#pragma once

#include "audio/delay_line.h"
#include "audio/fx_effect_def.h"
#include "audio/fx_kernel.h"
#include "audio/kernels/bq.h"
#include "audio/kernels/grain_shifter.h"
#include "audio/kernels/lfo.h"
#include "audio/kernels/pitch_tracker.h"

#include <QStringList>
#include <array>
#include <vector>

namespace tx {

class ChoirStackKernel : public FXKernel {
public:
    enum Param { voices, det, spread, time, oct, octg, tone, mix };
    static FXSpec effectDef();
    static const QStringList& voiceNames();
    static const QStringList& octaveNames();

    explicit ChoirStackKernel(int paramCount);
    void prepare(double sampleRate, int maxFrames) override;
    void reset() override;
    void process(float* left, float* right, int frames) override;

    // Entries 0 … 7 serve the stack voices, 8 the octave layer; 9 is never used.
    const DelayLine& delay(int i) const { return delays_[std::size_t(i)]; }

private:
    static constexpr int stackVoices = 8;
    PitchTracker tracker_;
    std::array<GrainShifter, 10> shifters_; // 0 … 7 stack voices, 8 octave down, 9 octave up
    std::vector<DelayLine> delays_;
    std::array<LFO, stackVoices> drift_;
    BQ toneL_, toneR_; // low-pass on the wet sum
    float lastTone_ = -1;
};

} // namespace tx
