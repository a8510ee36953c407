// "Pitch Corrector": detects the pitch of a monophonic voice every 512 frames (normalised
// difference function on a 4× decimated mono signal) and pulls it toward the nearest note of the
// key and scale through a two-tap grain shifter.
#pragma once

#include "audio/delay_line.h"
#include "audio/fx_effect_def.h"
#include "audio/fx_kernel.h"

#include <array>

namespace tx {

class PitchCorrectorKernel : public FXKernel {
public:
    enum Param { key, scale, speed, amt, mix };
    static FXSpec effectDef();
    // The nearest note of the key and scale (choice indices) to n, a fractional MIDI note; the
    // lower one on a tie. The five scales are the first five of FXScales, whose gaps of at most
    // three semitones keep the answer within two notes of floor(n).
    static int targetNote(double n, int keyIndex, int scaleIndex);

    explicit PitchCorrectorKernel(int paramCount)
        : FXKernel(paramCount)
        , dl_(8)
        , dr_(8)
        , dryL_(8)
        , dryR_(8)
    {
    }
    void prepare(double sampleRate, int maxFrames) override;
    void reset() override;
    void process(float* left, float* right, int frames) override;
    // Half a grain and one sample: the centre of the taps' sweep, which the dry path is delayed
    // by too.
    int latencySamples() const override { return int(window_) / 2 + 1; }

    // The pitch ratio the shifter currently applies.
    double ratio() const { return ratio_; }

private:
    void detect(double retune, double amount);

    static constexpr int decim = 4;
    std::array<float, 1024> ana_ {}; // ring of decimated mono samples
    int anaPos_ = 0;
    int decimCount_ = 0;
    float decimAcc_ = 0;
    int sinceDetect_ = 0; // decimated samples since the last detection
    double ratio_ = 1;
    double targetRatio_ = 1;
    DelayLine dl_, dr_;
    DelayLine dryL_, dryR_; // the dry path, as late as the taps
    float tap_ = 0; // first read tap in samples, [0, 2048)
    float window_ = 2048; // grain length in samples
    std::array<float, 512> diff_ {}; // normalised difference function by lag
};

} // namespace tx
