/*
 * Computes one gain reduction in dB from the louder channel and applies it to both. Each block
 * turns the stepped choices into table values and smoothing coefficients; each sample then goes
 * from the optional sidechain filter through the static curve to the smoothed reduction. A slower
 * average of that reduction feeds back into the Auto release.
 */
#include "audio/kernels/glue_comp_kernel.h"

#include "audio/kernels/env.h"
#include "audio/kernels/fx_helpers.h"
#include "audio/kernels/fx_row.h"
#include "audio/kernels/studio_comp_kernel.h"

#include <algorithm>
#include <cmath>

namespace tx {

namespace {
// Turns a choice value into a valid table index: 1.6 becomes 2, and values outside the table take
// its first or last entry.
template <class Table> std::size_t step(float choice, const Table& t)
{
    return std::size_t(std::clamp(int(std::round(choice)), 0, int(t.size()) - 1));
}
} // namespace

// The entries must stay in the order of the ratios table, because a choice is stored as a
// position; the same goes for the attack and release names.
const QStringList& GlueCompKernel::ratioNames()
{
    static const QStringList n {
        QStringLiteral("1.5:1"), QStringLiteral("2:1"), QStringLiteral("4:1"), QStringLiteral("10:1")};
    return n;
}

const QStringList& GlueCompKernel::attackNames()
{
    static const QStringList n {QStringLiteral("0.1 ms"), QStringLiteral("0.3 ms"), QStringLiteral("1 ms"),
        QStringLiteral("3 ms"), QStringLiteral("10 ms"), QStringLiteral("30 ms")};
    return n;
}

const QStringList& GlueCompKernel::releaseNames()
{
    static const QStringList n {QStringLiteral("0.1 s"), QStringLiteral("0.3 s"), QStringLiteral("0.6 s"),
        QStringLiteral("1.2 s"), QStringLiteral("Auto")};
    return n;
}

FXSpec GlueCompKernel::effectDef()
{
    FXSpec s = fxRow("glue", "Glue Compressor", "Dynamics");
    s.summary = QStringLiteral("Classic console bus compressor — glues drums, buses and full mixes together");
    s.params = {
        FXParams::db("thr", "Threshold", -40, 0, -12),
        FXParams::choice("ratio", "Ratio", ratioNames(), 2),
        FXParams::choice("atk", "Attack", attackNames(), 3),
        FXParams::choice("rel", "Release", releaseNames(), 4),
        FXParams::db("makeup", "Makeup", 0, 18, 2),
        FXParams::hz("sc", "Sidechain HPF", 20, 500, 20),
        FXParams::pct("mix", "Mix", 0, 100, 100),
    };
    // Ratio, attack and release are positions, not amounts: in the first preset ratio 1 is 2:1,
    // attack 4 is 10 ms and release 4 is Auto.
    s.presets = {
        fxPreset("Mix Bus Glue",
            {{"thr", -10}, {"ratio", 1}, {"atk", 4}, {"rel", 4}, {"makeup", 2}, {"sc", 100}, {"mix", 100}}),
        fxPreset("Drum Bus Smack",
            {{"thr", -18}, {"ratio", 2}, {"atk", 3}, {"rel", 1}, {"makeup", 4}, {"sc", 60}, {"mix", 100}}),
        fxPreset("Parallel Drums",
            {{"thr", -28}, {"ratio", 3}, {"atk", 2}, {"rel", 0}, {"makeup", 6}, {"sc", 20}, {"mix", 40}}),
        fxPreset("Gentle Master",
            {{"thr", -6}, {"ratio", 0}, {"atk", 4}, {"rel", 4}, {"makeup", 1}, {"sc", 120}, {"mix", 100}}),
    };
    s.make = [](int count) { return std::make_unique<GlueCompKernel>(count); };
    return s;
}

float GlueCompKernel::ratio(float choice)
{
    return ratios[step(choice, ratios)];
}

void GlueCompKernel::prepare(double sampleRate, int)
{
    setSampleRate(sampleRate);
    lastSC_ = -1; // the sidechain filter is designed for the rate at the next block
    reset();
}

// lastSC_ is kept, so a reset alone does not make the next block design the filter again.
void GlueCompKernel::reset()
{
    scL_.reset();
    scR_.reset();
    grDB_ = slowGR_ = 0;
}

void GlueCompKernel::process(float* left, float* right, int frames)
{
    const double sr = sampleRate();
    const float t = p(thr);
    const float R = ratio(p(ratioChoice));
    const double attackMs = attacks[step(p(atk), attacks)];
    const double releaseMs = releases[step(p(rel), releases)];
    const float M = dbToGainIn<float>(p(makeup));
    // The filter is designed only when its cutoff has changed; the -1 left by prepare() lies
    // outside the parameter's range and so forces a design.
    if (p(sc) != lastSC_) {
        lastSC_ = p(sc);
        scL_.set(BQ::Kind::highpass, std::max(10.0f, lastSC_), 0.7, 0, sr);
        scR_ = scL_;
    }
    const bool filtered = p(sc) > 21; // at the lowest setting the filter is out of the circuit
    const float w = p(mix) / 100;
    const float ca = Env::coef(attackMs, sr);
    const float cs = Env::coef(2000, sr);
    const bool autoRelease = releaseMs <= 0;
    const float cr = autoRelease ? 0 : Env::coef(releaseMs, sr);
    float r0 = 0;
    for (int i = 0; i < frames; ++i) {
        const float xl = filtered ? scL_.run(left[i]) : left[i];
        const float xr = filtered ? scR_.run(right[i]) : right[i];
        const float level = gainToDBIn<float>(std::max(std::fabs(xl), std::fabs(xr)));
        // The reduction wanted is the input level minus the curve's output level: 0 dB in and -9
        // dB out ask for 9 dB. Negative results are held at 0, so the curve never adds gain.
        const float want = std::max(level - StudioCompKernel::curve(level, t, R, 4), 0.0f);
        float c = ca;
        // Attack applies while more reduction is wanted than is present, release otherwise.
        if (want <= grDB_) {
            // "Auto": 120 ms after light compression, up to 1320 ms after 6 dB or more.
            c = autoRelease ? Env::coef(double(std::min(slowGR_ / 6, 1.0f)) * 1200 + 120, sr) : cr;
        }
        // The coefficient is the share of the old distance that remains: going from 2 dB towards 6
        // dB with 0.9 gives 2.4 dB.
        grDB_ = want + (grDB_ - want) * c;
        // Updated after the release was chosen, so it affects the next sample at the earliest.
        slowGR_ = grDB_ + (slowGR_ - grDB_) * cs;
        r0 = std::max(r0, grDB_);
        const float g = dbToGainIn<float>(-grDB_) * M; // make-up on the compressed part only
        // At a mix of 40 the output is 0.4 of the compressed signal plus 0.6 of the unfiltered
        // input.
        left[i] = left[i] * g * w + left[i] * (1 - w);
        right[i] = right[i] * g * w + right[i] * (1 - w);
    }
    // The meter gets the block's largest reduction, so short peaks still show.
    reportGR(r0);
}

} // namespace tx
