/*
 * Adds up to two transposed copies of the mono input to the stereo lead, which itself only gets a
 * gain. effectDef() supplies the catalogue entry and the factory; prepare() has to run before
 * process(), because it sets the sample rate and sizes the delay lines. In process() the tracker's
 * pitch goes through ratio() into target ratios, which are smoothed sample by sample and drive the
 * grain shifters. The voiced flag, the targets and the gate are members, so they carry over from
 * one block to the next.
 */
#include "audio/kernels/harmony_kernel.h"

#include "audio/kernels/fx_helpers.h"
#include "audio/kernels/fx_row.h"
#include "audio/kernels/fx_scales.h"
#include "audio/one_pole.h"

#include <cmath>
#include <numbers>

namespace tx {

FXSpec HarmonyKernel::effectDef()
{
    FXSpec s = fxRow("harm", "Harmony Engine", "Vocal");
    s.summary = QStringLiteral("Two in-key harmony voices from a single vocal — thirds, fifths, octaves");
    // The entries stand in the order of the Param enum, through which process() reads the values,
    // so the two have to change together.
    s.params = {
        FXParams::choice("key", "Key", KalmoraFX::keys(), 0),
        FXParams::choice("scale", "Scale", FXScales::names(), 1),
        FXParams::choice("v1", "Voice 1", intervals(), 1),
        FXParams::choice("v2", "Voice 2", intervals(), 3),
        FXParams::db("v1g", "Voice 1 Level", -24, 6, -4),
        FXParams::db("v2g", "Voice 2 Level", -24, 6, -6),
        FXParams::pct("spread", "Spread", 70),
        FXParams::pct("human", "Humanize", 40),
        FXParams::db("dry", "Lead Level", -60, 6, 0),
    };
    // Choice values are list indexes: in intervals(), 5 is Octave Up, 6 is 3rd Down and 10 is
    // Octave Down. Reordering a list would change what the presets select.
    s.presets = {
        fxPreset("Thirds & Fifths",
            {{"key", 0}, {"scale", 1}, {"v1", 1}, {"v2", 3}, {"v1g", -4}, {"v2g", -6}, {"spread", 70},
                {"human", 40}, {"dry", 0}}),
        fxPreset("Octave Stack",
            {{"key", 0}, {"scale", 1}, {"v1", 5}, {"v2", 10}, {"v1g", -6}, {"v2g", -8}, {"spread", 40},
                {"human", 30}, {"dry", 0}}),
        fxPreset("Gospel Lift",
            {{"key", 0}, {"scale", 1}, {"v1", 1}, {"v2", 4}, {"v1g", -3}, {"v2g", -5}, {"spread", 90},
                {"human", 50}, {"dry", 0}}),
        fxPreset("Dark Minor Thirds",
            {{"key", 9}, {"scale", 2}, {"v1", 6}, {"v2", 1}, {"v1g", -4}, {"v2g", -7}, {"spread", 80},
                {"human", 40}, {"dry", 0}}),
        fxPreset("Harmonies Only",
            {{"key", 0}, {"scale", 1}, {"v1", 1}, {"v2", 3}, {"v1g", 0}, {"v2g", -2}, {"spread", 80},
                {"human", 40}, {"dry", -60}}),
    };
    s.make = [](int count) { return std::make_unique<HarmonyKernel>(count); };
    return s;
}

const QStringList& HarmonyKernel::intervals()
{
    static const QStringList n {QStringLiteral("Off"), QStringLiteral("3rd Up"), QStringLiteral("4th Up"),
        QStringLiteral("5th Up"), QStringLiteral("6th Up"), QStringLiteral("Octave Up"),
        QStringLiteral("3rd Down"), QStringLiteral("4th Down"), QStringLiteral("5th Down"),
        QStringLiteral("6th Down"), QStringLiteral("Octave Down")};
    return n;
}

// Snaps the pitch to the scale first and adds the interval afterwards, so the voice also corrects
// the singer's error. If 60.3 snaps to 60, Octave Up aims at 72 and returns exp2(11.7 / 12), about
// 1.966, which lands on 72 instead of 72.3.
double HarmonyKernel::ratio(float choice, double midi, int key, std::span<const int> scale)
{
    const float c = std::round(choice);
    // The negated test also catches NaN, which then gives the neutral ratio 1.
    if (!(c > 0))
        return 1;
    const double target = FXScales::snap(midi, key, scale);
    double n;
    if (c == 5) {
        n = target + 12;
    } else if (c >= 10) {
        n = target - 12;
    } else {
        // Only 1 to 4 and 6 to 9 arrive here, so both tables are read within bounds. 5th Up is 4
        // scale steps, or a fixed 7 semitones when the scale does not have seven notes.
        const auto i = std::size_t(c);
        n = scale.size() == 7 ? FXScales::move(int(target), steps[i], key, scale) : target + semis[i];
    }
    return std::exp2((n - midi) / 12);
}

void HarmonyKernel::prepare(double sampleRate, int)
{
    setSampleRate(sampleRate);
    tracker_.prepare(sampleRate);
    d1_ = DelayLine(int(sampleRate * 0.05));
    d2_ = DelayLine(int(sampleRate * 0.05));
    // Comes last because it also clears the delay lines created just above.
    reset();
}

void HarmonyKernel::reset()
{
    tracker_.reset();
    sh1_.reset();
    sh2_.reset();
    d1_.clear();
    d2_.clear();
    r1_ = r2_ = t1_ = t2_ = 1;
    lfo1_.reset();
    lfo2_.reset(0.37); // the two detune oscillators run out of step
    voiced_ = false;
    gate_ = 0;
}

void HarmonyKernel::process(float* left, float* right, int frames)
{
    const double sr = sampleRate();
    // The 0.5 threshold agrees with the rounding in ratio(), so a voice is off in both places. A
    // gain of 0 also skips that voice's grain shifter below.
    const float g1 = p(v1) < 0.5f ? 0 : dbToGainIn<float>(p(v1g));
    const float g2 = p(v2) < 0.5f ? 0 : dbToGainIn<float>(p(v2g));
    // Spread 0 puts both voices in the centre, 100 voice 1 hard left and voice 2 hard right.
    const float s = p(spread) / 100;
    const float quarter = std::numbers::pi_v<float> * 0.5f;
    const float a1 = (1 - s) * 0.5f * quarter, a2 = (1 + s) * 0.5f * quarter;
    const float c1 = std::cos(a1), s1 = std::sin(a1), c2 = std::cos(a2), s2 = std::sin(a2);
    const float h = p(human) / 100;
    const float lead = dbToGainIn<float>(p(dry));
    const double alpha = onePoleCoef(0.012 * sr);
    const float k = float(1 - onePoleCoef(0.02 * sr));
    const float e1 = float((0.018 * h + 0.004) * sr); // 4 to 22 ms
    const float e2 = float((0.026 * h + 0.006) * sr); // 6 to 32 ms
    for (int i = 0; i < frames; ++i) {
        const float m = (left[i] + right[i]) * 0.5f;
        // While the input is unvoiced the targets keep their last values, so a voice fades out at
        // its pitch instead of sliding back to ratio 1.
        if (tracker_.feed(m)) {
            voiced_ = tracker_.isVoiced();
            if (voiced_) {
                const int keyIndex = int(std::round(p(key)));
                const std::span<const int> notes = FXScales::scale(p(scale));
                const double midi = tracker_.midi();
                t1_ = ratio(p(v1), midi, keyIndex, notes);
                t2_ = ratio(p(v2), midi, keyIndex, notes);
                // The period is in samples: 200 Hz at 48 kHz gives 240.
                const float period = float(sr / tracker_.frequency());
                sh1_.setPeriod(period, float(sr));
                sh2_.setPeriod(period, float(sr));
            }
        }
        gate_ += ((voiced_ ? 1.0f : 0.0f) - gate_) * k;
        r1_ = t1_ + (r1_ - t1_) * alpha;
        r2_ = t2_ + (r2_ - t2_) * alpha;
        const float l1 = lfo1_.next(0.21, sr, LFO::Shape::sine);
        const float l2 = lfo2_.next(0.17, sr, LFO::Shape::sine);
        // Written even when a voice is off, so that one switched on later reads current audio.
        d1_.write(m);
        d2_.write(m);
        // Humanize detunes each voice by up to ±0.6 % with its own slow sine.
        const float A = g1 > 0 ? sh1_.run(d1_.read(e1), float((1 + l1 * h * 0.006f) * r1_)) * g1 * gate_ : 0;
        const float B = g2 > 0 ? sh2_.run(d2_.read(e2), float((1 - l2 * h * 0.006f) * r2_)) * g2 * gate_ : 0;
        left[i] = left[i] * lead + A * c1 + B * c2;
        right[i] = right[i] * lead + A * s1 + B * s2;
    }
}

} // namespace tx
