/*
 * Echoes the input through two delay lines whose filtered outputs are fed back, either each into
 * its own line or crossed over. process turns the tempo or the free time into a target delay once
 * per block, and cur_ glides toward it frame by frame for both lines. reset marks cur_ as unset,
 * so the first block afterwards starts at its target without a glide. delayMs also serves
 * syncedRate, which turns a note length into a modulation rate.
 */
#include "audio/kernels/studio_delay_kernel.h"

#include "audio/kernels/fx_row.h"

#include <algorithm>
#include <cmath>

namespace tx {

// A position in this list is also the index into beats, so the two must keep the same order, with
// free time at 0.
const QStringList& StudioDelayKernel::divisions()
{
    static const QStringList d {QStringLiteral("Free"), QStringLiteral("1/1"), QStringLiteral("1/2"),
        QStringLiteral("1/4"), QStringLiteral("1/4 D"), QStringLiteral("1/4 T"), QStringLiteral("1/8"),
        QStringLiteral("1/8 D"), QStringLiteral("1/8 T"), QStringLiteral("1/16"), QStringLiteral("1/16 D"),
        QStringLiteral("1/32")};
    return d;
}

float StudioDelayKernel::delayMs(int division, float freeMs, double bpm)
{
    if (division < 1)
        return freeMs;
    // At 120 bpm a beat lasts 500 ms, so division 7, the dotted eighth, gives 500 × 0.75 = 375 ms.
    // Divisions above 11 count as 11, which keeps the index inside beats.
    return float(60000 / std::max(30.0, bpm) * beats[std::size_t(std::min(division, 11))]);
}

FXSpec StudioDelayKernel::effectDef()
{
    FXSpec s = fxRow("sdly", "Studio Delay", "Space & Width");
    s.summary = QStringLiteral("Clean digital delay that locks to the song tempo");
    s.params = {
        FXParams::choice("sync", "Sync", divisions(), 6),
        FXParams::ms("time", "Free Time", 1, 2000, 375, true),
        FXParams::pct("fb", "Feedback", 0, 95, 35),
        FXParams::hz("lo", "Low Cut", 20, 2000, 120),
        FXParams::hz("hi", "High Cut", 1000, 20000, 8000),
        FXParams::toggle("ping", "Ping-Pong", false),
        FXParams::pct("width", "Width", 0, 100, 100),
        FXParams::pct("mix", "Mix", 0, 100, 30),
    };
    s.presets = {
        fxPreset("1/8 Ping-Pong",
            {{"sync", 6}, {"time", 375}, {"fb", 40}, {"lo", 150}, {"hi", 7000}, {"ping", 1}, {"width", 100},
                {"mix", 28}}),
        fxPreset("Dotted 1/8",
            {{"sync", 7}, {"time", 375}, {"fb", 45}, {"lo", 200}, {"hi", 6000}, {"ping", 0}, {"width", 100},
                {"mix", 30}}),
        fxPreset("Quarter Echo",
            {{"sync", 3}, {"time", 375}, {"fb", 30}, {"lo", 120}, {"hi", 8000}, {"ping", 0}, {"width", 80},
                {"mix", 25}}),
        fxPreset("Slapback",
            {{"sync", 0}, {"time", 95}, {"fb", 5}, {"lo", 100}, {"hi", 9000}, {"ping", 0}, {"width", 50},
                {"mix", 30}}),
        fxPreset("Wash",
            {{"sync", 2}, {"time", 375}, {"fb", 80}, {"lo", 300}, {"hi", 4000}, {"ping", 1}, {"width", 100},
                {"mix", 35}}),
    };
    s.make = [](int count) { return std::make_unique<StudioDelayKernel>(count); };
    return s;
}

void StudioDelayKernel::prepare(double sampleRate, int)
{
    setSampleRate(sampleRate);
    dl_ = DelayLine(int(sampleRate * 8.2));
    dr_ = DelayLine(int(sampleRate * 8.2));
    lastLo_ = -1;
    lastHi_ = -1;
    reset();
}

void StudioDelayKernel::reset()
{
    dl_.clear();
    dr_.clear();
    for (BQ* f : {&hpL_, &hpR_, &lpL_, &lpR_})
        f->reset();
    cur_ = -1;
}

void StudioDelayKernel::process(float* left, float* right, int frames)
{
    const double sr = sampleRate();
    const float t = delayMs(int(std::round(p(sync))), p(time), KalmoraFX::tempo().value());
    // The target is held between 2 samples and 2 below the capacity. cur_ starts at a target and
    // moves only part of the way to the next, so it keeps to the same range. Both lines have the
    // same length, so one capacity serves for both.
    const float D = std::min(std::max(2.0f, t * 0.001f * float(sr)), float(dl_.capacity() - 2));
    if (cur_ < 0)
        cur_ = D; // the first block starts at the target; later changes glide
    const float g = p(fb) / 100;
    if (p(lo) != lastLo_) {
        lastLo_ = p(lo);
        hpL_.set(BQ::Kind::highpass, lastLo_, 0.7, 0, sr);
        hpR_ = hpL_;
    }
    if (p(hi) != lastHi_) {
        lastHi_ = p(hi);
        lpL_.set(BQ::Kind::lowpass, lastHi_, 0.7, 0, sr);
        lpR_ = lpL_;
    }
    const bool pingPong = p(ping) > 0.5f;
    const float w = p(width) / 100;
    const float m = p(mix) / 100;
    const float dry = 1 - 0.5f * m; // at Mix 100 % half of the dry signal remains
    for (int i = 0; i < frames; ++i) {
        // About 63 % of a change is covered after 1250 frames, some 26 ms at 48 kHz.
        cur_ += (D - cur_) * 0.0008f; // a time change bends the pitch like a tape delay
        // Read before write: a read of D returns the input D frames back.
        const float wl = lpL_.run(hpL_.run(dl_.read(cur_)));
        // The filters sit inside the feedback loop, so each further repeat is filtered once more
        // and loses more lows and highs.
        const float wr = lpR_.run(hpR_.run(dr_.read(cur_)));
        if (pingPong) {
            // The mono input enters the left line only; echoes cross over, starting on the left.
            dl_.write((left[i] + right[i]) * 0.5f + g * wr);
            // With Feedback at 40 %, and leaving the filters aside, an impulse sounds left at 1,
            // then right at 0.4, then left at 0.16, one delay apart.
            dr_.write(g * wl);
        } else {
            dl_.write(left[i] + g * wl);
            dr_.write(right[i] + g * wr);
        }
        // Width scales the difference between the echoes: at 100 % wl and wr come back unchanged,
        // at 0 % both sides get their average, which also removes the ping-pong movement.
        const float mid = (wl + wr) * 0.5f;
        const float side = (wl - wr) * 0.5f * w;
        left[i] = (mid + side) * m + left[i] * dry;
        right[i] = (mid - side) * m + right[i] * dry;
    }
}

float syncedRate(float division, float freeHz)
{
    const float d = std::round(division);
    // Written as a negated comparison so that NaN also returns freeHz instead of reaching the
    // integer conversion.
    if (!(d >= 1))
        return freeHz;
    // One cycle lasts one note: a quarter at 120 bpm is 500 ms, giving 2 Hz. The 500 passed here
    // is unused, as the division is at least 1. Limiting before the conversion keeps large values
    // within int.
    const float ms = StudioDelayKernel::delayMs(int(std::min(d, 11.0f)), 500, KalmoraFX::tempo().value());
    return 1000 / std::max(1.0f, ms);
}

} // namespace tx
