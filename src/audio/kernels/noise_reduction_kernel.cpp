/*
 * Scales the bins of the short-time spectrum by gains that fall as a bin nears the noise estimate.
 * process feeds samples to stft_, whose onFrame callback, attached in prepare, runs spectralStep
 * on a channel's frame. That step either gathers a profile in acc_ or applies gains based on
 * noise_ or the adaptive floorT_. Learning starts and ends at the top of a block, when the toggle
 * disagrees with learning_.
 */
#include "audio/kernels/noise_reduction_kernel.h"

#include "audio/kernels/fx_helpers.h"

#include <algorithm>
#include <cmath>

namespace tx {

FXSpec NoiseReductionKernel::effectDef()
{
    FXSpec s;
    s.code = QStringLiteral("nred");
    s.name = QStringLiteral("Noise Reduction");
    s.category = QStringLiteral("Repair");
    s.summary = QStringLiteral("Learns the background noise (hiss, fans, room) and removes it");
    s.params = {
        FXParams::toggle("learn", "Learn Noise", false),
        FXParams::db("red", "Reduction", 0, 40, 12),
        FXParams::db("sens", "Threshold", -10, 20, 4),
        FXParams::pct("smooth", "Smoothing", 50),
        FXParams::toggle("auto", "Auto-Adapt", true),
        FXParams::db("out", "Output", -12, 12, 0),
    };
    s.presets = {
        fxPreset(
            "Light Hiss", {{"learn", 0}, {"red", 8}, {"sens", 2}, {"smooth", 50}, {"auto", 1}, {"out", 0}}),
        fxPreset(
            "Room Noise", {{"learn", 0}, {"red", 14}, {"sens", 4}, {"smooth", 60}, {"auto", 1}, {"out", 0}}),
        fxPreset("Heavy Fan / AC",
            {{"learn", 0}, {"red", 22}, {"sens", 6}, {"smooth", 70}, {"auto", 1}, {"out", 0}}),
        fxPreset("Voice-Over Clean",
            {{"learn", 0}, {"red", 16}, {"sens", 5}, {"smooth", 60}, {"auto", 1}, {"out", 0}}),
    };
    s.make = [](int count) { return std::make_unique<NoiseReductionKernel>(count); };
    return s;
}

NoiseReductionKernel::NoiseReductionKernel(int paramCount)
    : FXKernel(paramCount)
    , stft_(std::make_unique<STFT>(frameSize, 2))
{
    allocateBins(stft_->bins());
}

void NoiseReductionKernel::allocateBins(int bins)
{
    noise_ = fxAlloc(bins);
    acc_ = fxAlloc(bins);
    floorT_ = fxAlloc(bins);
    raw_ = fxAlloc(bins);
    gains_[0] = fxAlloc(bins);
    gains_[1] = fxAlloc(bins);
}

void NoiseReductionKernel::prepare(double sampleRate, int)
{
    setSampleRate(sampleRate);
    // Comes before the callback is attached, since it may put a new engine into stft_. The
    // callback captures this, so a prepared kernel must stay at its address.
    if (STFT::fitToRate(stft_, frameSize, sampleRate)) {
        allocateBins(stft_->bins());
        learned_ = false; // a profile for another bin count is dropped
    }
    // The kernel owns the frame engine, so the step never outlives it.
    stft_->onFrame = [this](int channel, float* re, float* im) { spectralStep(channel, re, im); };
    reset();
}

void NoiseReductionKernel::reset()
{
    // The learned profile is the user's and stays; learning starts over if it is still on.
    stft_->reset();
    const int bins = stft_->bins();
    std::fill_n(gains_[0].get(), bins, 1.0f);
    std::fill_n(gains_[1].get(), bins, 1.0f);
    std::fill_n(floorT_.get(), bins, 0.001f);
    std::fill_n(acc_.get(), bins, 0.0f);
    learning_ = false;
    learnFrames_ = 0;
    adaptiveReady_ = 0;
}

void NoiseReductionKernel::process(float* left, float* right, int frames)
{
    const int bins = stft_->bins();
    if (p(learn) > 0.5f && !learning_) {
        std::fill_n(acc_.get(), bins, 0.0f);
        learnFrames_ = 0;
        learning_ = true;
    } else if (p(learn) <= 0.5f && learning_) {
        learning_ = false;
        // acc_ sums both channels while learnFrames_ counts channel 0 alone, hence the factor 2.
        // With fewer than 5 frames an earlier profile stays in use.
        if (learnFrames_ > 4) {
            for (int k = 0; k < bins; ++k)
                noise_[std::size_t(k)] = acc_[std::size_t(k)] / float(2 * learnFrames_);
            learned_ = true;
        }
    }
    const float gOut = dbToGainIn<float>(p(out));
    for (int i = 0; i < frames; ++i) {
        float l = left[i], r = right[i];
        stft_->process(l, r);
        left[i] = l * gOut;
        right[i] = r * gOut;
    }
}

void NoiseReductionKernel::spectralStep(int channel, float* re, float* im)
{
    const int bins = stft_->bins();
    float* raw = raw_.get();
    raw[0] = std::fabs(re[0]);
    for (int k = 1; k < bins; ++k)
        raw[k] = std::sqrt(re[k] * re[k] + im[k] * im[k]);
    // While learning, the frame goes back unchanged, and the floor and the gains stand still.
    if (learning_) {
        for (int k = 0; k < bins; ++k)
            acc_[std::size_t(k)] += raw[k];
        if (channel == 0)
            ++learnFrames_;
        return;
    }
    const bool adapt = p(autoAdapt) > 0.5f;
    float* floorT = floorT_.get();
    // A quieter bin pulls the floor down by a fifth of the gap; otherwise it creeps up by 0.15 % a
    // frame and needs about 462 frames to double. Channel 0 alone moves it, and both channels are
    // measured against it.
    if (channel == 0 && adapt) {
        for (int k = 0; k < bins; ++k)
            floorT[k] = raw[k] < floorT[k] ? 0.2f * raw[k] + 0.8f * floorT[k] : floorT[k] * 1.0015f;
        adaptiveReady_ = std::min(1000, adaptiveReady_ + 1);
    }
    // With neither a profile nor 41 adapted frames there is no usable estimate yet, so the frame
    // passes as it is.
    if (!learned_ && !(adapt && adaptiveReady_ > 40))
        return;
    const float floorG = dbToGainIn<float>(-p(red));
    const float thr = dbToGainIn<float>(p(sens));
    // The share of the old gap kept per frame while closing: 0.2 to 0.95, and 0.575 at 50 %.
    const float t = p(smooth) / 100 * 0.75f + 0.2f;
    float* G = gains_[std::size_t(std::min(channel, 1))].get();
    for (int k = 0; k < bins; ++k) {
        // A learned profile takes precedence even with Auto-Adapt on. The floor follows the quiet
        // frames, so it is raised by 1.6 to serve as an estimate.
        const float estimate = learned_ ? noise_[std::size_t(k)] : floorT[k] * 1.6f;
        const float x = raw[k];
        float target = floorG;
        if (x > 1e-9f) {
            const float ratio = estimate * thr / x;
            // A ratio of 0.5 gives √(1 − 0.25) ≈ 0.87. From a ratio of 1 up the inner max yields
            // 0, and floorG remains, about 0.25 at 12 dB.
            target = std::max(floorG, std::sqrt(std::max(0.0f, 1 - ratio * ratio)));
        }
        const float s = G[k] < target ? 0.5f * t : t; // opens faster than it closes
        G[k] = target + (G[k] - target) * s;
    }
    // A separate pass, because h needs this frame's G[k + 1]. The weighted average goes into h and
    // not back into G, so the blur does not build up from frame to frame.
    for (int k = 1; k < bins; ++k) {
        const float h = k < bins - 1 ? (2 * G[k] + G[k - 1] + G[k + 1]) * 0.25f : G[k];
        re[k] *= h;
        im[k] *= h;
    }
    // re[0] and im[0] are treated as two real values, DC and Nyquist in the usual packed layout;
    // the second has no gain of its own and takes that of the top bin.
    re[0] *= G[0];
    im[0] *= G[bins - 1];
}

std::optional<std::vector<float>> NoiseReductionKernel::saveState() const
{
    if (!learned_)
        return std::nullopt;
    const int bins = stft_->bins();
    std::vector<float> state;
    state.reserve(std::size_t(bins) + 1);
    state.push_back(float(bins));
    for (int k = 0; k < bins; ++k)
        state.push_back(noise_[std::size_t(k)]);
    return state;
}

// A profile loaded ahead of a prepare that changes the bin count is dropped there, so load after
// it.
void NoiseReductionKernel::loadState(const std::vector<float>& state)
{
    const int bins = stft_->bins();
    if (state.empty() || state[0] != float(bins) || state.size() != std::size_t(bins) + 1)
        return;
    for (int k = 0; k < bins; ++k)
        noise_[std::size_t(k)] = state[std::size_t(k) + 1];
    learned_ = true;
}

} // namespace tx
