/*
 * Builds a stereo group of voices from the mono sum of the input. Each voice passes through its
 * own delay line and pitch shifter, is panned into the wet sum and shares one tone filter per side
 * with the others. A pitch tracker fed with the same mono signal sets the grain period of all the
 * shifters. The constructor makes only tiny delay lines, so prepare() has to run before process()
 * to give them their working length.
 */
#include "audio/kernels/choir_stack_kernel.h"

#include "audio/kernels/fx_helpers.h"
#include "audio/kernels/fx_row.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tx {

FXSpec ChoirStackKernel::effectDef()
{
    FXSpec s = fxRow("chst", "Choir & Stack", "Cantrelle", true);
    s.summary
        = QStringLiteral("Turn one vocal into a wide stack or a full choir — up to 8 voices plus octaves");
    s.params = {
        FXParams::choice("voices", "Voices", voiceNames(), 1),
        FXParams::num("det", "Detune", 0, 50, 12, "cents"),
        FXParams::pct("spread", "Spread", 80),
        FXParams::ms("time", "Timing", 0, 60, 20, false),
        FXParams::choice("oct", "Octave Layer", octaveNames(), 0),
        FXParams::db("octg", "Octave Level", -24, 6, -8),
        FXParams::hz("tone", "Tone", 2000, 20000, 12000),
        FXParams::pct("mix", "Mix", 50),
    };
    s.presets = {
        fxPreset("Double Stack",
            {{"voices", 0}, {"det", 10}, {"spread", 70}, {"time", 15}, {"oct", 0}, {"octg", -8},
                {"tone", 14000}, {"mix", 45}}),
        fxPreset("Wide Hook",
            {{"voices", 1}, {"det", 14}, {"spread", 90}, {"time", 22}, {"oct", 0}, {"octg", -8},
                {"tone", 12000}, {"mix", 55}}),
        fxPreset("Full Choir",
            {{"voices", 3}, {"det", 22}, {"spread", 100}, {"time", 40}, {"oct", 3}, {"octg", -10},
                {"tone", 9000}, {"mix", 70}}),
        fxPreset("Octave Gang",
            {{"voices", 2}, {"det", 12}, {"spread", 85}, {"time", 25}, {"oct", 3}, {"octg", -4},
                {"tone", 11000}, {"mix", 60}}),
        fxPreset("Ad-Lib Spread",
            {{"voices", 1}, {"det", 18}, {"spread", 100}, {"time", 30}, {"oct", 2}, {"octg", -12},
                {"tone", 10000}, {"mix", 40}}),
    };
    s.make = [](int count) { return std::make_unique<ChoirStackKernel>(count); };
    return s;
}

const QStringList& ChoirStackKernel::voiceNames()
{
    static const QStringList names {QStringLiteral("2 Voices"), QStringLiteral("4 Voices"),
        QStringLiteral("6 Voices"), QStringLiteral("8 Voices")};
    return names;
}

const QStringList& ChoirStackKernel::octaveNames()
{
    static const QStringList names {QStringLiteral("Off"), QStringLiteral("Octave Down"),
        QStringLiteral("Octave Up"), QStringLiteral("Both")};
    return names;
}

ChoirStackKernel::ChoirStackKernel(int paramCount)
    : FXKernel(paramCount)
{
    delays_.reserve(10);
    for (int i = 0; i < 10; ++i)
        delays_.emplace_back(8);
    for (int i = 0; i < stackVoices; ++i) {
        drift_[std::size_t(i)].phase = i * 0.137;
        drift_[std::size_t(i)].seed = std::uint32_t(i * 7919 + 13);
    }
}

void ChoirStackKernel::prepare(double sampleRate, int)
{
    setSampleRate(sampleRate);
    tracker_.prepare(sampleRate);
    // 80 ms covers the longest read, 60 ms + 2 samples.
    for (DelayLine& dl : delays_)
        dl = DelayLine(int(0.08 * sampleRate));
    reset();
}

void ChoirStackKernel::reset()
{
    tracker_.reset();
    for (DelayLine& dl : delays_)
        dl.clear();
    for (GrainShifter& s : shifters_) {
        s.reset();
        // A period of 0 drops the pitch taken from earlier material; process() sets a real one at
        // the next usable estimate.
        s.setPeriod(0, float(sampleRate()));
    }
    for (LFO& l : drift_)
        l.reset();
    toneL_.reset();
    toneR_.reset();
}

void ChoirStackKernel::process(float* left, float* right, int frames)
{
    const double sr = sampleRate();
    // The choice index 0 to 3 becomes 2, 4, 6 or 8 voices. The clamp keeps N within the eight
    // stack entries of the arrays and N − 1 above zero for the pan division.
    const int N = 2 * std::clamp(int(std::round(p(voices))), 0, 3) + 2;
    const float d = p(det); // cents
    const float s = p(spread) / 100;
    const float T = float(sr * p(time) * 0.001); // samples
    const int om = int(std::round(p(oct)));
    const float og = dbToGainIn<float>(p(octg));
    const float w = p(mix) / 100;
    if (p(tone) != lastTone_) {
        lastTone_ = p(tone);
        toneL_.set(BQ::Kind::lowpass, lastTone_, 0.7, 0, sr);
        toneR_ = toneL_;
    }
    // Detuned copies add up roughly by power, so the gain falls with the square root of the count:
    // 0.6 for 4 voices, about 0.42 for 8.
    const float vg = 1.2f / std::sqrt(float(N));
    const float panDen = float(N - 1);
    // The dry voice stays present even at full Mix, where its gain is 0.6.
    const float dry = 1 - 0.4f * w;
    const float quarterPi = std::numbers::pi_v<float> / 4;
    for (int f = 0; f < frames; ++f) {
        const float mono = (left[f] + right[f]) * 0.5f;
        // Estimates of 60 Hz or less are ignored and the shifters keep their previous period. A
        // 240 Hz voice at 48 kHz gives 200 samples.
        if (tracker_.feed(mono) && tracker_.frequency() > 60) {
            const float period = float(sr / tracker_.frequency());
            for (GrainShifter& sh : shifters_)
                sh.setPeriod(period, float(sr));
        }
        float accL = 0, accR = 0;
        for (int i = 0; i < N; ++i) {
            DelayLine& dl = delays_[std::size_t(i)];
            dl.write(mono);
            // Pairs at ±0.45, ±0.633, ±0.817, ±1.0 of Detune.
            float b = float(i / 2) * 0.55f / 3 + 0.45f;
            // The integer division i / 2 gives two neighbours the same amount; the odd one goes
            // flat.
            if (i % 2)
                b = -b;
            // Rates run from 0.15 Hz for voice 0 to 0.36 Hz for voice 7, so the voices do not
            // drift in step.
            const float o = drift_[std::size_t(i)].next(0.15 + 0.03 * i, sr, LFO::Shape::sine);
            // The drift of ±0.3 is smaller than the least offset of 0.45, so a voice never crosses
            // to the other side of the pitch. At Detune 12, voice 0 moves between 1.8 and 9 cents
            // sharp.
            const float r = std::exp2((o * 0.3f + b) * d / 1200);
            // The golden-ratio sequence spreads the voices between 0.15 T and T.
            const float g = float(i) * 0.618f;
            // With Timing 20 ms at 48 kHz, T is 960: voice 0 reads 146 samples back and voice 1
            // about 650. The extra 2 samples keep a minimum distance when Timing is 0.
            const float t = ((g - std::floor(g)) * 0.85f + 0.15f) * T + 2;
            const float y = shifters_[std::size_t(i)].run(dl.read(t), r) * vg;
            // At full Spread the first voice has angle 0, hard left, and the last π/2, hard right;
            // at Spread 0 all sit at π/4, the centre. Cosine and sine keep each voice's power
            // equal across the arc.
            const float theta = ((float(i) / panDen * 2 - 1) * s + 1) * quarterPi;
            accL += y * std::cos(theta);
            accR += y * std::sin(theta);
        }
        if (om >= 1) {
            DelayLine& dl = delays_[8];
            dl.write(mono);
            const float x8 = dl.read(0.3f * T + 2);
            float q = 0;
            if (om == 1 || om == 3)
                q += shifters_[8].run(x8, 0.5f);
            if (om == 2 || om == 3)
                q += shifters_[9].run(x8, 2);
            // Equal amounts on both sides keep the octaves centred whatever the Spread.
            accL += q * og * 0.7f;
            accR += q * og * 0.7f;
        }
        left[f] = left[f] * dry + toneL_.run(accL) * w;
        right[f] = right[f] * dry + toneR_.run(accR) * w;
    }
}

} // namespace tx
