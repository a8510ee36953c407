/*
 * Runs a fixed vocal chain in which Intensity steers several stages at once. Each sample is
 * high-passed, leveled by the rider, shaped by three tone filters, compressed, de-essed,
 * optionally saturated and limited. The order matters because each detector measures what the
 * stages before it produced: the compressor hears the ridden and equalised voice, and the limiter
 * hears everything. Detectors, envelopes and delay lines carry over between blocks, while the
 * gains and thresholds drawn from the knobs are worked out once per block.
 */
#include "audio/kernels/vocal_assistant_kernel.h"

#include "audio/kernels/fx_helpers.h"
#include "audio/kernels/fx_row.h"

#include <algorithm>
#include <cmath>

namespace tx {

// Rows follow the order of styles(), since the Style value is the index. "Bright" at Intensity 65
// scales its row by 0.65, to about −1.6, +2 and +2.9 dB.
const std::array<VocalAssistantKernel::Moves, 5> VocalAssistantKernel::moves = {{
    {-2, 2, 2.5f},
    {1.5f, 0.5f, 0.5f},
    {-2.5f, 3, 4.5f},
    {-1, 4.5f, 2.5f},
    {1, -0.5f, 2},
}};

const QStringList& VocalAssistantKernel::styles()
{
    static const QStringList s = {QStringLiteral("Clean"), QStringLiteral("Warm"), QStringLiteral("Bright"),
        QStringLiteral("Aggressive"), QStringLiteral("Intimate")};
    return s;
}

FXSpec VocalAssistantKernel::effectDef()
{
    FXSpec s = fxRow("vasi", "Vocal Assistant", "Cantrelle", true);
    s.summary
        = QStringLiteral("One-knob finished vocal: auto level, tone, compression, de-essing and limiter");
    s.params = {
        FXParams::pct("int", "Intensity", 50),
        FXParams::choice("style", "Style", styles(), 0),
        FXParams::db("target", "Target Level", -24, -10, -16),
        FXParams::pct("dess", "De-Ess", 40),
        FXParams::db("out", "Output", -12, 12, 0),
    };
    s.presets = {
        fxPreset("Clean Pop", {{"int", 50}, {"style", 0}, {"target", -16}, {"dess", 40}, {"out", 0}}),
        fxPreset("Warm R&B", {{"int", 55}, {"style", 1}, {"target", -17}, {"dess", 35}, {"out", 0}}),
        fxPreset("Bright Radio", {{"int", 65}, {"style", 2}, {"target", -14}, {"dess", 50}, {"out", 0}}),
        fxPreset("Aggressive Rap", {{"int", 75}, {"style", 3}, {"target", -14}, {"dess", 45}, {"out", 0}}),
        fxPreset("Intimate Ballad", {{"int", 40}, {"style", 4}, {"target", -18}, {"dess", 30}, {"out", 0}}),
    };
    s.make = [](int count) { return std::make_unique<VocalAssistantKernel>(count); };
    return s;
}

VocalAssistantKernel::VocalAssistantKernel(int paramCount)
    : FXKernel(paramCount)
    , limL_(8)
    , limR_(8)
{
}

void VocalAssistantKernel::prepare(double sampleRate, int)
{
    setSampleRate(sampleRate);
    hpL_.set(BQ::Kind::highpass, 85, 0.7071, 0, sampleRate);
    hpR_ = hpL_;
    compEnv_.set(6, 140, sampleRate);
    deEss_.prepare(6000, 0.4f, 0.9f, 0.999f, sampleRate);
    // Kept as a float: 48 samples at 48 kHz, but 44.1 at 44.1 kHz. The limiter lines get 8 samples
    // of room beyond it.
    look_ = float(sampleRate * 0.001);
    limL_ = DelayLine(int(look_) + 8);
    limR_ = DelayLine(int(look_) + 8);
    // Spoiling the style alone is enough, because process() redesigns the tone filters when either
    // remembered value differs.
    lastStyle_ = -1;
    reset();
}

void VocalAssistantKernel::reset()
{
    for (BQ* f : {&hpL_, &hpR_, &e1L_, &e1R_, &e2L_, &e2R_, &e3L_, &e3R_})
        f->reset();
    rms_ = 0;
    rideDB_ = 0;
    compEnv_.v = 0;
    deEss_.reset();
    limL_.clear();
    limR_.clear();
    limG_ = 1;
}

void VocalAssistantKernel::process(float* left, float* right, int frames)
{
    const double sr = sampleRate();
    if (p(style) != lastStyle_ || p(intensity) != lastInt_) {
        lastStyle_ = p(style);
        lastInt_ = p(intensity);
        const Moves& m = moves[std::size_t(std::clamp(int(std::round(lastStyle_)), 0, 4))];
        const double a = lastInt_ / 100;
        e1L_.set(BQ::Kind::peak, 300, 1, m.low * a, sr);
        e2L_.set(BQ::Kind::peak, 3800, 0.9, m.presence * a, sr);
        e3L_.set(BQ::Kind::highShelf, 11000, 0.7, m.air * a, sr);
        e1R_ = e1L_;
        e2R_ = e2L_;
        e3R_ = e3L_;
    }
    const float i = p(intensity) / 100;
    const int s = int(std::round(p(style)));
    const float T = p(target);
    const float d = p(dess) / 100;
    const float og = dbToGainIn<float>(p(out));
    // Saturation drive. At Intensity 50 "Aggressive" gets 2.5 and "Warm" 1.75; the other styles
    // stay at 1, which skips the stage below, as does Intensity 0.
    const float h = s == 3 ? 3 * i + 1 : (s == 1 ? 1.5f * i + 1 : 1);
    const float tn = std::tanh(h);
    const float rc = Env::coef(80, sr);
    const float rr = Env::coef(400, sr);
    const float lr = Env::coef(60, sr);
    const float ceiling = dbToGainIn<float>(-1);
    // With the target at −16 dB the threshold falls from −12 dB at Intensity 0 to −18 dB at 100.
    const float ct = T + 4 - 6 * i; // compressor threshold, dB
    const float k = 1 - 1 / (4.5f * i + 1.5f); // ratio 1.5:1 at Intensity 0, 6:1 at 100
    // Reaches the full range at about Intensity 67; at 0 the rider aims for no change.
    const float ra = std::min(1.5f * i, 1.0f); // rider range, share of ±8 dB
    const float dd = -10 * d; // de-ess depth, dB
    float g0 = 0;

    for (int n = 0; n < frames; ++n) {
        float L = hpL_.run(left[n]);
        float R = hpR_.run(right[n]);

        const float m = (L + R) * 0.5f;
        // One-pole smoothing: the old distance to the new square shrinks by rc at each sample.
        rms_ = (rms_ - m * m) * rc + m * m;
        const float v = 10 * std::log10(rms_ + 1e-12f) + 3; // dB
        if (v > -55) { // below that the rider holds
            // A voice at −26 dB with the target at −16 asks for +10 dB, is clamped to +8, and at
            // Intensity 50 (ra 0.75) heads for +6.
            const float wanted = clampf(T - v, -8, 8) * ra;
            rideDB_ = (rideDB_ - wanted) * rr + wanted;
        }
        const float ride = dbToGainIn<float>(rideDB_);
        L *= ride;
        R *= ride;

        L = e3L_.run(e2L_.run(e1L_.run(L)));
        R = e3R_.run(e2R_.run(e1R_.run(R)));

        // The louder channel drives one gain for both, so compression does not shift the stereo
        // image.
        const float e = compEnv_.run(std::max(std::fabs(L), std::fabs(R)));
        const float over = std::max(gainToDBIn<float>(e) - ct, 0.0f) * k;
        // At Intensity 50, a level 10 dB over the threshold computes 7.3 dB and applies 4.4 dB.
        const float cg = dbToGainIn<float>(0.4f * over - over); // 60 % of the computed reduction
        L *= cg;
        R *= cg;
        g0 = std::max(g0, over);

        if (d > 0)
            deEss_.run(L, R, dd);

        if (h > 1) {
            // Dividing by tanh(h) keeps an input of 1 at 1, so more drive thickens the sound
            // without lowering full-scale peaks.
            L = std::tanh(L * h) / tn;
            R = std::tanh(R * h) / tn;
        }

        // The gain found on the newest samples is applied to samples 1 ms older.
        limL_.write(L);
        limR_.write(R);
        const float pk = std::max(std::fabs(L), std::fabs(R));
        const float g = pk > ceiling ? ceiling / pk : 1.0f;
        // Drops at once when a peak needs less gain, then climbs back gradually. A peak of 2 pulls
        // the gain to about 0.45.
        limG_ = g < limG_ ? g : (limG_ - g) * lr + g;
        left[n] = limL_.read(look_) * limG_ * og;
        right[n] = limR_.read(look_) * limG_ * og;
    }
    reportGR(g0);
}

} // namespace tx
