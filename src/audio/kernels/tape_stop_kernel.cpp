/*
 * Records the input continuously and, while engaged, replaces the output with a read from that
 * recording whose delay changes from sample to sample. process() detects the engage edge once per
 * block, moves a short crossfade towards on or off, and computes the read position for the
 * selected mode. Stop and start share d_ and t_, while the stutter counts in stutterCount_ and
 * halts the recording.
 */
#include "audio/kernels/tape_stop_kernel.h"

#include "audio/kernels/fx_row.h"
#include "audio/kernels/studio_delay_kernel.h"

#include <algorithm>
#include <cmath>

namespace tx {

// process() tests these positions as numbers: 1 is the start, 2 the stutter, anything else the
// stop.
const QStringList& TapeStopKernel::modes()
{
    static const QStringList m {
        QStringLiteral("Tape Stop"), QStringLiteral("Tape Start"), QStringLiteral("Stutter")};
    return m;
}

FXSpec TapeStopKernel::effectDef()
{
    FXSpec s = fxRow("tstp", "Tape Stop & Stutter", "Creative & DJ");
    s.summary = QStringLiteral("Tape-stop drops, spin-ups and beat-repeat stutters — automate Engage");
    s.params = {
        FXParams::choice("mode", "Effect", modes(), 0),
        FXParams::toggle("on", "Engage", false),
        FXParams::choice("len", "Length", StudioDelayKernel::divisions(), 3),
        FXParams::ms("free", "Free Length", 30, 4000, 500, true),
        FXParams::pct("curve", "Curve", 40),
        FXParams::pct("mix", "Mix", 100),
    };
    s.presets = {
        fxPreset("Tape Stop 1 Beat",
            {{"mode", 0}, {"on", 0}, {"len", 3}, {"free", 500}, {"curve", 40}, {"mix", 100}}),
        fxPreset("Slow Power-Down",
            {{"mode", 0}, {"on", 0}, {"len", 1}, {"free", 2000}, {"curve", 60}, {"mix", 100}}),
        fxPreset("Spin Up", {{"mode", 1}, {"on", 0}, {"len", 3}, {"free", 500}, {"curve", 40}, {"mix", 100}}),
        fxPreset(
            "Stutter 1/16", {{"mode", 2}, {"on", 0}, {"len", 9}, {"free", 125}, {"curve", 40}, {"mix", 100}}),
        fxPreset(
            "Stutter 1/8", {{"mode", 2}, {"on", 0}, {"len", 6}, {"free", 250}, {"curve", 40}, {"mix", 100}}),
    };
    s.make = [](int count) { return std::make_unique<TapeStopKernel>(count); };
    return s;
}

void TapeStopKernel::prepare(double sampleRate, int)
{
    setSampleRate(sampleRate);
    bl_ = DelayLine(int(sampleRate * 9));
    br_ = DelayLine(int(sampleRate * 9));
    reset();
}

void TapeStopKernel::reset()
{
    bl_.clear();
    br_.clear();
    engaged_ = false;
    t_ = 0;
    d_ = 1;
    fade_ = 0;
    stutterCount_ = 0;
}

void TapeStopKernel::process(float* left, float* right, int frames)
{
    const double sr = sampleRate();
    const int md = int(std::round(p(mode)));
    const float lengthMs
        = StudioDelayKernel::delayMs(int(std::round(p(len))), p(free), KalmoraFX::tempo().value());
    // Releasing only clears the flag. t_ and d_ keep their values, so the fade-out carries on from
    // where the head was.
    if (p(on) > 0.5f && !engaged_) {
        engaged_ = true; // every rising edge starts the effect from its beginning
        t_ = 0;
        d_ = 1;
        stutterCount_ = 0;
    } else if (p(on) <= 0.5f && engaged_) {
        engaged_ = false;
    }
    const float rmax = float(bl_.capacity() - 4);
    // The default curve of 40 gives an exponent of 1.44.
    const double e = double(p(curve) / 100 * 2.6f + 0.4f); // 0.4 … 3
    const float fs = 1 / float(sr * 0.005); // 5 ms fades
    // The floor of 64 samples keeps the divisions by N and the remainder by Ni away from zero.
    const double N = std::max(64.0, sr * double(lengthMs) * 0.001); // samples
    const std::int64_t Ni = std::int64_t(N);
    const float edge = float(std::max(1, int(sr * 0.002))); // 2 ms fades of each repeat
    const float m = p(mix) / 100;
    const bool frozen = engaged_ && md == 2; // a stutter repeats what was heard before engaging
    for (int i = 0; i < frames; ++i) {
        fade_ = engaged_ ? std::min(1.0f, fade_ + fs) : std::max(0.0f, fade_ - fs);
        // Recording also runs while the effect is off, so there is material to read the moment it
        // engages.
        if (!frozen) {
            bl_.write(left[i]);
            br_.write(right[i]);
        }
        // The clamp in the fade reaches exactly 0, so this comparison works and the idle input
        // passes through untouched.
        if (fade_ == 0)
            continue;
        float yl, yr;
        if (md == 1) {
            // The head starts at rest and reaches normal speed after N samples, fading in.
            const float s = float(std::min(1.0, std::pow(t_ / N, e)));
            // The delay grows by whatever the head falls short of normal speed. Once s reaches 1
            // it stays constant, so playback continues late by N·e/(e+1) samples, half of N for an
            // exponent of 1.
            d_ = std::min(d_ + 1 - s, rmax);
            yl = bl_.read(d_) * s;
            yr = br_.read(d_) * s;
        } else if (md == 2) {
            const std::int64_t pos = stutterCount_ % Ni;
            ++stutterCount_;
            // With the write position frozen, a shrinking delay plays forwards. For Ni = 6000 the
            // loop starts 6000 samples back and ends at the newest sample, 1 back.
            const std::int64_t rest = Ni - pos;
            const float g = std::min(1.0f, float(std::min(pos, rest)) / edge);
            const float rd = std::min(rmax, float(rest));
            yl = bl_.read(rd) * g;
            yr = br_.read(rd) * g;
        } else {
            // The speed falls from 1 to 0 over N samples; the level fades over the last eighth.
            const float s = float(std::max(0.0, std::pow(std::max(0.0, 1 - t_ / N), e)));
            // At rest s is 0 and the delay grows by one per frame, which holds the head on one
            // spot of the moving recording until rmax.
            d_ = std::min(d_ + 1 - s, rmax);
            const float g = std::min(1.0f, 8 * s);
            yl = bl_.read(d_) * g;
            yr = br_.read(d_) * g;
        }
        if (engaged_)
            t_ += 1;
        left[i] += fade_ * m * (yl - left[i]);
        right[i] += fade_ * m * (yr - right[i]);
    }
}

} // namespace tx
