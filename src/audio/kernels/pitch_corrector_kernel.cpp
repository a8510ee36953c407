/*
 * Measures the pitch of the voice, picks a note of the chosen scale and shifts the signal towards
 * it with two crossfaded moving delay taps. process collects a decimated mono copy in a ring and
 * calls detect after every 128 decimated samples; detect updates ratio_, which sets how fast the
 * taps move. The counters and the ring persist between blocks, so the detection rhythm does not
 * depend on block size. The dry signal goes through its own delay to line up with the shifted one.
 * prepare must run first to size the delay lines.
 */
#include "audio/kernels/pitch_corrector_kernel.h"

#include "audio/kernels/fx_row.h"
#include "audio/kernels/fx_scales.h"

#include <algorithm>
#include <cmath>

namespace tx {

FXSpec PitchCorrectorKernel::effectDef()
{
    FXSpec s = fxRow("ptch", "Pitch Corrector", "Vocal");
    s.summary = QStringLiteral("Automatic vocal tuning — natural to hard-tune effect");
    s.params = {
        FXParams::choice("key", "Key", KalmoraFX::keys(), 0),
        FXParams::choice("scale", "Scale",
            {QStringLiteral("Chromatic"), QStringLiteral("Major"), QStringLiteral("Minor"),
                QStringLiteral("Minor Pent."), QStringLiteral("Major Pent.")},
            0),
        FXParams::ms("speed", "Retune Speed", 0, 400, 50, false),
        FXParams::pct("amt", "Amount", 100),
        FXParams::pct("mix", "Mix", 100),
    };
    s.presets = {
        fxPreset("Natural", {{"key", 0}, {"scale", 0}, {"speed", 120}, {"amt", 80}, {"mix", 100}}),
        fxPreset("Hard Tune", {{"key", 0}, {"scale", 0}, {"speed", 0}, {"amt", 100}, {"mix", 100}}),
        fxPreset("Gentle Polish", {{"key", 0}, {"scale", 0}, {"speed", 250}, {"amt", 60}, {"mix", 100}}),
    };
    s.make = [](int count) { return std::make_unique<PitchCorrectorKernel>(count); };
    return s;
}

// Works on MIDI note numbers, where 69 is 440 Hz. The scale index is clamped to the five choices
// offered.
int PitchCorrectorKernel::targetNote(double n, int keyIndex, int scaleIndex)
{
    return int(FXScales::snap(n, keyIndex, FXScales::scale(float(std::clamp(scaleIndex, 0, 4)))));
}

void PitchCorrectorKernel::prepare(double sampleRate, int)
{
    setSampleRate(sampleRate);
    dl_ = DelayLine(4200);
    dr_ = DelayLine(4200);
    dryL_ = DelayLine(int(window_) / 2 + 8);
    dryR_ = DelayLine(int(window_) / 2 + 8);
    reset();
}

void PitchCorrectorKernel::reset()
{
    ana_.fill(0);
    anaPos_ = 0;
    decimCount_ = 0;
    decimAcc_ = 0;
    sinceDetect_ = 0;
    ratio_ = targetRatio_ = 1;
    dl_.clear();
    dr_.clear();
    dryL_.clear();
    dryR_.clear();
    tap_ = 0;
    diff_.fill(0);
}

// Finds the period by comparing a stretch of signal with itself at growing lags, each difference
// being divided by the mean of those so far. The first dip below 0.15 wins, not the deepest, since
// multiples of the period dip as well and would give a pitch an octave or more too low.
void PitchCorrectorKernel::detect(double retune, double amount)
{
    const double D = sampleRate() / decim; // the decimated rate
    const int m = std::max(2, int(D / 1000)); // 1000 Hz ceiling
    // At 48 kHz with a decimation of 4 the rate is 12000 Hz, so lags from 12 to 171 are searched.
    const int M = std::min(500, int(D / 70)); // 70 Hz floor
    constexpr int span = 384;
    constexpr int mask = int(std::tuple_size_v<decltype(ana_)>) - 1;
    int tau = -1;
    if (m + 2 < M) {
        // anaPos_ is the next slot to be written, so the largest lag ends exactly on the newest
        // sample. A negative start still wraps correctly under the mask, which requires the ring
        // size to be a power of two.
        const int start = anaPos_ - (M + span);
        diff_[0] = 1;
        double S = 0;
        for (int i = 1; i <= M; ++i) {
            double e = 0;
            for (int j = 0; j < span; ++j) {
                const double d = double(ana_[std::size_t((start + j) & mask)])
                    - ana_[std::size_t((start + j + i) & mask)];
                e += d * d;
            }
            S += e;
            // Silence leaves S at 0; a value of 1 then means no match and avoids dividing by zero.
            diff_[std::size_t(i)] = S == 0 ? 1.0f : float(e * i / S);
            // The dip is confirmed only when the next value rises, so diff_ at tau + 1 is already
            // filled for the interpolation below.
            if (i >= m && diff_[std::size_t(i - 1)] < 0.15f
                && diff_[std::size_t(i - 1)] < diff_[std::size_t(i)]) {
                tau = i - 1;
                break;
            }
        }
    }
    double f = 0;
    if (tau >= 2) {
        const double y0 = diff_[std::size_t(tau - 1)], y1 = diff_[std::size_t(tau)],
                     y2 = diff_[std::size_t(tau + 1)];
        // A parabola through the three points places the minimum between lags: 0.2, 0.1 and 0.14
        // around lag 50 give +0.21, so 239 Hz rather than 240 at a rate of 12000. An almost flat
        // curve keeps the whole lag.
        const double c = y0 - 2 * y1 + y2;
        const double delta = std::clamp(std::fabs(c) > 1e-6 ? (y0 - y2) * 0.5 / c : 0.0, -1.0, 1.0);
        f = D / (tau + delta);
    }
    if (f > 60 && f < 1100) {
        const double n = 12 * std::log2(f / 440) + 69;
        const int X = targetNote(n, int(std::round(p(key))), int(std::round(p(scale))));
        // A voice at 430 Hz is note 68.6; with target 69 the ratio is 1.023, and an Amount of 80
        // applies 1.019.
        targetRatio_ = (std::exp2((X - n) / 12) - 1) * amount + 1;
    } else {
        targetRatio_ = (targetRatio_ - 1) * 0.5 + 1; // unvoiced: release halfway toward no correction
    }
    ratio_ = (ratio_ - targetRatio_) * retune + targetRatio_;
}

void PitchCorrectorKernel::process(float* left, float* right, int frames)
{
    if (frames <= 0)
        return;
    const double sr = sampleRate();
    // The share of the old ratio kept per detection, 512 frames apart. A speed of 50 ms at 48 kHz
    // gives about 0.81; below 1 ms it is 0 and the ratio jumps straight to its target.
    const double retune = p(speed) >= 1 ? std::exp(-(512 / sr) / (p(speed) / 1000.0)) : 0.0;
    const double amount = p(amt) / 100.0;
    const float w = p(mix) / 100;
    const float half = window_ / 2;
    const int D = latencySamples() + 1; // a read of d is d − 1 samples late
    for (int i = 0; i < frames; ++i) {
        decimAcc_ += (left[i] + right[i]) * 0.5f;
        if (++decimCount_ == decim) {
            ana_[std::size_t(anaPos_)] = decimAcc_ * 0.25f;
            anaPos_ = (anaPos_ + 1) % int(ana_.size());
            decimAcc_ = 0;
            decimCount_ = 0;
            if (++sinceDetect_ == 128) {
                sinceDetect_ = 0;
                detect(retune, amount);
            }
        }
        dl_.write(left[i]);
        dr_.write(right[i]);
        // Two taps half a grain apart under triangular windows that sum to 1; a ratio above 1
        // shortens the delay over time and raises the pitch.
        tap_ += float(1 - ratio_);
        if (tap_ < 0)
            tap_ += window_;
        // Tested after the wrap above, because adding window_ to a tiny negative value can round
        // to window_ itself.
        if (tap_ >= window_)
            tap_ -= window_;
        float t2 = tap_ + half;
        if (t2 >= window_)
            t2 -= window_;
        // The weight is 0 at both ends of the window, so a tap is silent at the moment it jumps,
        // and the other tap then has weight 1.
        const float g1 = 1 - std::fabs(tap_ / half - 1);
        const float g2 = 1 - std::fabs(t2 / half - 1);
        const float yl = g1 * dl_.read(tap_ + 2) + g2 * dl_.read(t2 + 2);
        const float yr = g1 * dr_.read(tap_ + 2) + g2 * dr_.read(t2 + 2);
        dryL_.write(left[i]);
        dryR_.write(right[i]);
        // Uncorrected dry sound would otherwise lead the shifted one and cause comb filtering at a
        // partial Mix.
        const float xl = dryL_.at(D), xr = dryR_.at(D);
        left[i] = xl + (yl - xl) * w;
        right[i] = xr + (yr - xr) * w;
    }
}

} // namespace tx
