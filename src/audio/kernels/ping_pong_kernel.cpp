/*
 * Feeds a mono fold of the input into the left delay line and lets two lines feed each other, so
 * that echoes change sides on each pass. Per frame both lines are read and filtered first, then
 * each is written with the other's output, and the echoes are added to the untouched dry signal.
 * The delay length is shared by both lines and glides towards its target, and an envelope of the
 * dry signal turns the echoes down. prepare allocates the lines for the sample rate and must run
 * before process.
 */
#include "audio/kernels/ping_pong_kernel.h"

#include "audio/kernels/fx_row.h"
#include "audio/kernels/studio_delay_kernel.h"

#include <algorithm>
#include <cmath>

namespace tx {

FXSpec PingPongKernel::effectDef()
{
    FXSpec s;
    s.code = QStringLiteral("ppdl");
    s.name = QStringLiteral("Ping-Pong Delay");
    s.category = QStringLiteral("Space & Width");
    s.summary
        = QStringLiteral("Echoes bounce left and right in time with the song, and duck under the vocal");
    // Sync uses the list of StudioDelayKernel because process hands the chosen index to that
    // class's delayMs; the two have to stay together.
    s.params = {
        FXParams::choice("sync", "Sync", StudioDelayKernel::divisions(), 6),
        FXParams::ms("time", "Free Time", 1, 2000, 375, true),
        FXParams::pct("fb", "Feedback", 0, 95, 40),
        FXParams::pct("spread", "Swing", 0),
        FXParams::hz("lo", "Low Cut", 20, 2000, 200),
        FXParams::hz("hi", "High Cut", 1000, 20000, 7000),
        FXParams::pct("duck", "Ducking", 40),
        FXParams::pct("mix", "Mix", 30),
    };
    s.presets = {
        fxPreset("1/8 Bounce",
            {{"sync", 6}, {"time", 375}, {"fb", 40}, {"spread", 0}, {"lo", 200}, {"hi", 7000}, {"duck", 40},
                {"mix", 30}}),
        fxPreset("Dotted Bounce",
            {{"sync", 7}, {"time", 375}, {"fb", 45}, {"spread", 0}, {"lo", 250}, {"hi", 6000}, {"duck", 50},
                {"mix", 30}}),
        fxPreset("Vocal Throw",
            {{"sync", 3}, {"time", 375}, {"fb", 35}, {"spread", 0}, {"lo", 300}, {"hi", 5000}, {"duck", 70},
                {"mix", 35}}),
        fxPreset("Wide Swing",
            {{"sync", 6}, {"time", 375}, {"fb", 50}, {"spread", 60}, {"lo", 150}, {"hi", 8000}, {"duck", 30},
                {"mix", 30}}),
    };
    s.make = [](int count) { return std::make_unique<PingPongKernel>(count); };
    return s;
}

PingPongKernel::PingPongKernel(int paramCount)
    : FXKernel(paramCount)
    , dl_(8)
    , dr_(8)
{
}

void PingPongKernel::prepare(double sampleRate, int)
{
    setSampleRate(sampleRate);
    dl_ = DelayLine(int(8.2 * sampleRate)); // a whole note at 30 beats per minute
    dr_ = DelayLine(int(8.2 * sampleRate));
    duckEnv_.set(5, 250, sampleRate);
    // Forces both filter pairs to be designed for the new rate at the next block, as no cutoff is
    // negative.
    lastLo_ = lastHi_ = -1;
    reset();
}

void PingPongKernel::reset()
{
    dl_.clear();
    dr_.clear();
    for (BQ* f : {&hpL_, &hpR_, &lpL_, &lpR_})
        f->reset();
    cur_ = -1;
    duckEnv_.v = 0;
}

void PingPongKernel::process(float* left, float* right, int frames)
{
    const double sr = sampleRate();
    const float ms
        = StudioDelayKernel::delayMs(int(std::round(p(sync))), p(time), KalmoraFX::tempo().value());
    // Kept at least 2 samples long and 2 short of the line's capacity. 375 ms at 48 kHz gives
    // 18000 samples.
    const float target = std::min(float(dl_.capacity() - 2), std::max(2.0f, float(ms * 0.001 * sr)));
    if (cur_ < 0)
        cur_ = target; // the first block starts at the right time; later changes glide
    if (p(lo) != lastLo_) {
        lastLo_ = p(lo);
        hpL_.set(BQ::Kind::highpass, lastLo_, 0.7, 0, sr);
        hpR_.copyCoefficients(hpL_);
    }
    if (p(hi) != lastHi_) {
        lastHi_ = p(hi);
        lpL_.set(BQ::Kind::lowpass, lastHi_, 0.7, 0, sr);
        lpR_.copyCoefficients(lpL_);
    }
    const float g = p(fb) / 100;
    const float sw = 1 - 0.25f * p(spread) / 100; // swing shortens the right delay by up to a quarter
    const float duckAmt = p(duck) / 100;
    const float wet = p(mix) / 100;
    for (int i = 0; i < frames; ++i) {
        // Covers 0.08 % of the gap per sample, roughly 26 ms at 48 kHz, so a tempo change bends
        // the echoes instead of cutting them.
        cur_ += (target - cur_) * 0.0008f;
        const float a = lpL_.run(hpL_.run(dl_.read(cur_)));
        // At Swing 60 the factor is 0.85: with a 375 ms delay the echoes fall at 375 ms left,
        // about 694 ms right and 1069 ms left.
        const float b = lpR_.run(hpR_.run(dr_.read(sw * cur_)));
        const float m = (left[i] + right[i]) * 0.5f;
        dl_.write(g * b + m); // the input enters the left line only
        // Feedback 40 makes successive echoes 1, 0.4 and 0.16 before filtering.
        dr_.write(g * a);
        const float e = duckEnv_.run(std::fabs(m));
        // Ducking is complete once the envelope reaches 1/6. With Ducking 40 an envelope of 0.1
        // leaves 1 − 0.6 × 0.4 = 0.76 of the echo. Only the output is ducked, not the feedback, so
        // the echoes return when the input goes quiet.
        const float w = (1 - std::min(1.0f, 6 * e) * duckAmt) * wet;
        left[i] += a * w;
        right[i] += b * w;
    }
}

} // namespace tx
