/*
 * Splits each channel into three bands, scales them by gliding gains and sums them, then
 * optionally sweeps one resonant filter over the sum. Level and kill settings are turned into
 * target gains once per block, while gs_ moves towards them on each sample and is shared by both
 * channels. Crossovers and filter are redesigned only when their settings differ from the
 * remembered ones, which prepare sets to impossible values so that the next use designs them
 * afresh.
 */
#include "audio/kernels/dj_kill_kernel.h"

#include "audio/kernels/fx_helpers.h"
#include "audio/kernels/fx_row.h"

#include <cmath>

namespace tx {

FXSpec DJKillKernel::effectDef()
{
    FXSpec s = fxRow("djkl", "DJ Kill EQ", "Creative & DJ");
    s.summary = QStringLiteral("Three-band DJ isolator with kill switches and a one-knob filter sweep");
    s.params = {
        FXParams::db("low", "Low", -40, 6, 0),
        FXParams::db("mid", "Mid", -40, 6, 0),
        FXParams::db("high", "High", -40, 6, 0),
        FXParams::toggle("kl", "Kill Low", false),
        FXParams::toggle("km", "Kill Mid", false),
        FXParams::toggle("kh", "Kill High", false),
        FXParams::hz("lox", "Low / Mid", 100, 600, 250),
        FXParams::hz("hix", "Mid / High", 1500, 6000, 2500),
        FXParams::pct("filt", "Filter (LP ← → HP)", -100, 100, 0),
        FXParams::pct("res", "Resonance", 30),
    };
    s.presets = {
        fxPreset("Flat",
            {{"low", 0}, {"mid", 0}, {"high", 0}, {"kl", 0}, {"km", 0}, {"kh", 0}, {"lox", 250},
                {"hix", 2500}, {"filt", 0}, {"res", 30}}),
        fxPreset("Bass Drop Prep",
            {{"low", 0}, {"mid", 0}, {"high", 0}, {"kl", 1}, {"km", 0}, {"kh", 0}, {"lox", 250},
                {"hix", 2500}, {"filt", 0}, {"res", 30}}),
        fxPreset("Acapella-ish",
            {{"low", -40}, {"mid", 3}, {"high", 0}, {"kl", 1}, {"km", 0}, {"kh", 0}, {"lox", 300},
                {"hix", 3000}, {"filt", 0}, {"res", 30}}),
        fxPreset("Low-Pass Build",
            {{"low", 0}, {"mid", 0}, {"high", 0}, {"kl", 0}, {"km", 0}, {"kh", 0}, {"lox", 250},
                {"hix", 2500}, {"filt", -60}, {"res", 50}}),
        fxPreset("High-Pass Build",
            {{"low", 0}, {"mid", 0}, {"high", 0}, {"kl", 0}, {"km", 0}, {"kh", 0}, {"lox", 250},
                {"hix", 2500}, {"filt", 55}, {"res", 50}}),
    };
    s.make = [](int count) { return std::make_unique<DJKillKernel>(count); };
    return s;
}

void DJKillKernel::prepare(double sampleRate, int)
{
    setSampleRate(sampleRate);
    // A new rate needs new designs: the crossovers and the filter are tuned for the rate.
    lastLo_ = lastHi_ = -1;
    // Outside the -100 to 100 range of the sweep, so it cannot equal a real position.
    lastF_ = -999;
    lastRes_ = -1;
    reset();
}

void DJKillKernel::reset()
{
    sL_.reset();
    sR_.reset();
    fL_.reset();
    fR_.reset();
    // Gains restart from unity, so a band that is already killed fades out after a reset: about
    // 0.37 is left after 250 samples.
    gs_ = {1, 1, 1};
}

void DJKillKernel::process(float* left, float* right, int frames)
{
    const double sr = sampleRate();
    if (p(lox) != lastLo_ || p(hix) != lastHi_) {
        lastLo_ = p(lox);
        lastHi_ = p(hix);
        sL_.set(lastLo_, lastHi_, sr);
        sR_ = sL_;
    }
    // The bottom of the level range is a kill too.
    auto target = [&](int level, int kill) {
        // A true zero rather than a very small gain: -40 dB would still let 0.01 of the band
        // through. The margin of half a decibel catches values just above the bottom.
        if (p(kill) > 0.5f || p(level) <= -39.5f)
            return 0.0f;
        return dbToGainIn<float>(p(level));
    };
    // Same order as gs_ and the band sums below: low, mid, high.
    const float tg[3] = {target(low, kl), target(mid, km), target(high, kh)};
    const float x = p(filt);
    // Positions within ±2 of the centre bypass the sweep, which gives the knob a neutral zone.
    const bool filtering = std::fabs(x) > 2;
    if (filtering) {
        // Scaled to stay at or below 0.9: a Resonance of 30 becomes 0.27.
        const float rs = p(res) / 100 * 0.9f;
        if (x != lastF_ || rs != lastRes_) {
            lastF_ = x;
            lastRes_ = rs;
            // Low-pass from 20 kHz down to 20 Hz, or high-pass from 20 Hz up to 20 kHz.
            const double f = x < 0 ? 20000 * std::pow(0.001, std::fabs(double(x)) / 100)
                                   : 20 * std::pow(1000.0, double(x) / 100);
            // A position of -60 gives f of about 317 Hz, and 55 gives about 893 Hz. One design
            // serves both directions, because each run returns the low and the high output
            // together.
            fL_.set(f, rs, sr);
            fR_.copyCoefficients(fL_);
        }
    }
    for (int i = 0; i < frames; ++i) {
        for (std::size_t b = 0; b < 3; ++b)
            gs_[b] += (tg[b] - gs_[b]) * 0.004f; // about 5 ms at 48 kHz
        const Split3::Bands l = sL_.split(left[i]);
        const Split3::Bands r = sR_.split(right[i]);
        float yl = gs_[0] * l.low + gs_[1] * l.mid + gs_[2] * l.high;
        float yr = gs_[0] * r.low + gs_[1] * r.mid + gs_[2] * r.high;
        if (filtering) {
            const SVF::Out a = fL_.run(yl);
            const SVF::Out b = fR_.run(yr);
            // The sign alone picks the output; x cannot be zero here, since filtering needs a
            // magnitude above 2.
            yl = x > 0 ? a.high : a.low;
            yr = x > 0 ? b.high : b.low;
        }
        left[i] = yl;
        right[i] = yr;
    }
}

} // namespace tx
