/*
 * Turns down spectral bins that stand out from their neighbours. process feeds samples to the
 * frame engine, which calls channelFrame with a spectrum to edit in place. There each bin's level
 * is compared with a local average, and the excess becomes a cut that is smoothed from frame to
 * frame. The gains are kept per channel, while the level and prefix arrays are scratch space
 * shared by both. prepare must run before process, since it installs the callback.
 */
#include "audio/kernels/resonance_tamer_kernel.h"

#include "audio/kernels/fx_helpers.h"
#include "audio/kernels/fx_row.h"
#include "audio/kernels/smooth_toward.h"
#include "audio/one_pole.h"

#include <algorithm>
#include <cmath>

namespace tx {

FXSpec ResonanceTamerKernel::effectDef()
{
    FXSpec s = fxRow("rsnt", "Vocal Resonance Tamer", "Cantrelle", true);
    s.summary = QStringLiteral("Finds and smooths ringing, harsh resonances automatically — note by note");
    s.params = {
        FXParams::pct("depth", "Depth", 50),
        FXParams::db("sharp", "Sharpness", 2, 12, 5),
        FXParams::hz("lo", "Low", 100, 4000, 300),
        FXParams::hz("hi", "High", 2000, 20000, 12000),
        FXParams::ms("atk", "Attack", 1, 100, 5, true),
        FXParams::ms("rel", "Release", 10, 500, 80, true),
        FXParams::pct("mix", "Mix", 100),
        FXParams::toggle("delta", "Listen to Removed", false),
    };
    s.presets = {
        fxPreset("Smooth Vocal",
            {{"depth", 50}, {"sharp", 5}, {"lo", 300}, {"hi", 12000}, {"atk", 5}, {"rel", 80}, {"mix", 100},
                {"delta", 0}}),
        fxPreset("Harsh Top Fix",
            {{"depth", 70}, {"sharp", 4}, {"lo", 2000}, {"hi", 14000}, {"atk", 3}, {"rel", 60}, {"mix", 100},
                {"delta", 0}}),
        fxPreset("Boxy Mids",
            {{"depth", 55}, {"sharp", 5}, {"lo", 250}, {"hi", 1500}, {"atk", 10}, {"rel", 120}, {"mix", 100},
                {"delta", 0}}),
        fxPreset("Gentle Polish",
            {{"depth", 30}, {"sharp", 7}, {"lo", 300}, {"hi", 16000}, {"atk", 8}, {"rel", 100}, {"mix", 100},
                {"delta", 0}}),
    };
    s.make = [](int count) { return std::make_unique<ResonanceTamerKernel>(count); };
    return s;
}

ResonanceTamerKernel::ResonanceTamerKernel(int paramCount)
    : FXKernel(paramCount)
    , stft_(std::make_unique<STFT>(frameSize, 2))
{
    allocateBins(stft_->bins());
}

void ResonanceTamerKernel::allocateBins(int bins)
{
    logm_ = fxAlloc(bins);
    // Holds one entry more than there are bins, because entry i is the sum of the first i levels.
    prefix_ = fxAlloc(bins + 1);
    gains_[0] = fxAlloc(bins);
    gains_[1] = fxAlloc(bins);
}

void ResonanceTamerKernel::prepare(double sampleRate, int)
{
    setSampleRate(sampleRate);
    // The bin count can change with the rate, so the arrays are sized again before reset fills
    // them.
    if (STFT::fitToRate(stft_, frameSize, sampleRate))
        allocateBins(stft_->bins());
    // The kernel owns the frame engine, so the routine never outlives it.
    stft_->onFrame = [this](int channel, float* re, float* im) { channelFrame(channel, re, im); };
    reset();
}

void ResonanceTamerKernel::reset()
{
    stft_->reset();
    for (auto& g : gains_)
        std::fill_n(g.get(), stft_->bins(), 1.0f);
    frameGR_ = 0;
}

void ResonanceTamerKernel::process(float* left, float* right, int frames)
{
    for (int i = 0; i < frames; ++i)
        stft_->process(left[i], right[i]);
    reportGR(frameGR_);
    // Halving lets the reading fall over several blocks, including those in which no frame
    // completes; channelFrame raises it again.
    frameGR_ *= 0.5f;
}

// Render thread, once per hop and channel (0 left).
void ResonanceTamerKernel::channelFrame(int channel, float* re, float* im)
{
    const double sr = sampleRate();
    // The gains move once per hop, so attack and release are counted in frames, not samples. At
    // 93.75 frames per second a 5 ms attack is 0.47 frames and is raised to the minimum of 0.5.
    const float frameRate = float(sr / stft_->hop());
    const float ca = onePoleCoef(std::max(p(atk) * 0.001f * frameRate, 0.5f));
    const float cr = onePoleCoef(std::max(p(rel) * 0.001f * frameRate, 0.5f));
    const float u = p(depth) / 100;
    const float s = p(sharp);
    const float fLo = p(lo), fHi = p(hi);
    const float w = p(mix) / 100;
    const bool removedOnly = p(delta) > 0.5f;
    const int bins = stft_->bins();
    float* logm = logm_.get();
    float* prefix = prefix_.get();
    float* G = gains_[channel == 0 ? 0 : 1].get();

    // Power in dB; the small constant keeps a silent bin at -140 dB instead of minus infinity.
    for (int k = 1; k < bins; ++k)
        logm[k] = 10 * std::log10(re[k] * re[k] + im[k] * im[k] + 1e-14f);
    // Bin 0 borrows its neighbour's level so that a DC offset cannot skew the averages of the
    // lowest bins.
    logm[0] = logm[1];
    prefix[0] = 0;
    for (int i = 0; i < bins; ++i)
        prefix[i + 1] = prefix[i] + logm[i];

    float worst = 0;
    for (int k = 1; k < bins; ++k) {
        float cut = 0; // dB
        const float f = stft_->freq(k, sr);
        // Bins outside the range keep a cut of 0 and glide back to full gain. If Low is set above
        // High, no bin qualifies.
        if (fLo <= f && f <= fHi) {
            // About a sixth of an octave around the bin, at least 3 bins each side.
            const int h = std::max(3, int(0.16f * float(k)));
            // The span is cut short at both ends of the spectrum, and the mean divides by the bins
            // left. Bin 10 averages bins 7 to 13; bin 110, with h = 17, averages 93 to 127.
            const int a = std::max(k - h, 0);
            const int z = std::min(k + h + 1, bins);
            const float mean = (prefix[z] - prefix[a]) / float(z - a);
            const float x = logm[k] - mean - s;
            // With Sharpness 5 and Depth 50, a bin 12 dB above its mean has x = 7 and is cut by
            // 0.5 * 7 * 1.4 = 4.9 dB.
            if (x > 0)
                cut = std::min(u * x * 1.4f, 18.0f);
        }
        const float t = dbToGainIn<float>(-cut);
        smoothToward(G[k], t, ca, cr);
        worst = std::max(worst, -gainToDBIn<float>(G[k]));
        float H = w * (G[k] - 1) + 1;
        // The complement of the normal output: a gain of 0.5 at Mix 50 gives H = 0.75, so 0.25 is
        // heard as removed.
        if (removedOnly)
            H = 1 - H;
        re[k] *= H;
        im[k] *= H;
    }
    // The loop skips bin 0, which normally passes untouched; nothing is removed from it, so it is
    // silent here.
    if (removedOnly)
        re[0] = im[0] = 0;
    // Keeps the deepest cut of either channel until process reports it.
    frameGR_ = std::max(frameGR_, worst);
}

} // namespace tx
