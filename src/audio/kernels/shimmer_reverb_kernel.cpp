/*
 * Runs the mono input through a pre-delay into a feedback delay network, whose output is both the
 * wet sound and the source of the shimmer. That output is high-passed, pitch-shifted and held in
 * shim_, which enters the network on the next sample, so the tail climbs or sinks by the interval
 * with each pass. Network settings are sent only when their parameters change, with the last*
 * fields as memory.
 */
#include "audio/kernels/shimmer_reverb_kernel.h"

#include <algorithm>
#include <cmath>

namespace tx {

const QStringList& ShimmerReverbKernel::intervals()
{
    // process picks the pitch ratio by position in this list.
    static const QStringList i {QStringLiteral("Octave Up"), QStringLiteral("Fifth Up"),
        QStringLiteral("Octave + Fifth"), QStringLiteral("Octave Down")};
    return i;
}

FXSpec ShimmerReverbKernel::effectDef()
{
    FXSpec s;
    s.code = QStringLiteral("shim");
    s.name = QStringLiteral("Shimmer Reverb");
    s.category = QStringLiteral("Space & Width");
    s.summary = QStringLiteral("Huge, glowing reverb that rises in pitch — ambient, intros and hooks");
    // The order has to match enum Param; the key "int" belongs to Param::interval.
    s.params = {
        FXParams::pct("size", "Size", 70),
        FXParams::pct("decay", "Decay", 60),
        FXParams::pct("shim", "Shimmer", 50),
        FXParams::choice("int", "Interval", intervals(), 0),
        FXParams::hz("tone", "Tone", 1000, 16000, 7000),
        FXParams::ms("pre", "Pre-Delay", 0, 250, 30, false),
        FXParams::pct("mix", "Mix", 35),
    };
    s.presets = {
        fxPreset("Angelic",
            {{"size", 80}, {"decay", 70}, {"shim", 55}, {"int", 0}, {"tone", 8000}, {"pre", 40},
                {"mix", 35}}),
        fxPreset("Heaven Pad",
            {{"size", 100}, {"decay", 90}, {"shim", 70}, {"int", 2}, {"tone", 9000}, {"pre", 60},
                {"mix", 50}}),
        fxPreset("Fifth Glow",
            {{"size", 60}, {"decay", 50}, {"shim", 45}, {"int", 1}, {"tone", 6000}, {"pre", 20},
                {"mix", 30}}),
        fxPreset("Dark Descend",
            {{"size", 70}, {"decay", 60}, {"shim", 40}, {"int", 3}, {"tone", 4000}, {"pre", 30},
                {"mix", 30}}),
    };
    s.make = [](int count) { return std::make_unique<ShimmerReverbKernel>(count); };
    return s;
}

ShimmerReverbKernel::ShimmerReverbKernel(int paramCount)
    : FXKernel(paramCount)
    , pre_(8)
{
}

void ShimmerReverbKernel::prepare(double sampleRate, int)
{
    setSampleRate(sampleRate);
    // Size asks for a scale of at most 2.1, below the 2.2 given here.
    fdn_.prepare(sampleRate, 2.2f);
    // 260 ms covers the longest Pre-Delay, 250 ms.
    pre_ = DelayLine(int(0.26 * sampleRate));
    feedbackHP_.set(BQ::Kind::highpass, 150, 0.7, 0, sampleRate);
    // No parameter takes the value −1, so the first block after prepare sends size, decay and tone
    // to the network.
    lastSize_ = lastTone_ = lastDecay_ = -1;
    reset();
}

// Leaves the last* fields alone, so a reset by itself does not make process send the settings
// again.
void ShimmerReverbKernel::reset()
{
    fdn_.reset();
    for (GrainShifter* s : {&sh1_, &sh2_}) {
        s->reset();
        s->setPeriod(0, float(sampleRate()));
    }
    pre_.clear();
    feedbackHP_.reset();
    // Otherwise one sample of the old shimmer would start a new tail.
    shim_ = 0;
    runs1_ = runs2_ = 0;
}

void ShimmerReverbKernel::process(float* left, float* right, int frames)
{
    if (p(size) != lastSize_ || p(decay) != lastDecay_) {
        lastSize_ = p(size);
        lastDecay_ = p(decay);
        // Size comes first, since the feedback that yields a given decay time depends on the line
        // lengths; hence a change of either resends both. Size 70 gives 1.65, Decay 60 gives 7.6
        // s.
        fdn_.setSize(lastSize_ / 100 * 1.5f + 0.6f);
        fdn_.feedback = fdn_.feedbackFor(lastDecay_ / 100 * 11 + 1); // 1 … 12 s
    }
    if (p(tone) != lastTone_) {
        lastTone_ = p(tone);
        fdn_.setDamping(lastTone_);
    }
    // At most 0.55, which keeps the shifted signal well below the tail it came from.
    const float amt = p(shim) / 100 * 0.55f;
    const int k = int(std::round(p(interval)));
    // 1.4983 is seven equal-tempered semitones, 2^(7/12). Index 2 also takes 2.0 here and adds its
    // second voice in the loop.
    const float ratio = k == 1 ? 1.4983f : k == 3 ? 0.5f : 2.0f;
    const float preSamples = std::max(1.0f, float(sampleRate()) * p(pre) * 0.001f);
    const float wet = p(mix) / 100;
    // The dry sound is never removed: Mix 100 leaves it at 0.5 beside a wet gain of 1.6, and Mix
    // 35 gives 0.825 and 0.56.
    const float dry = 1 - 0.5f * wet;
    for (int i = 0; i < frames; ++i) {
        const float m = (left[i] + right[i]) * 0.5f;
        pre_.write(m);
        const float pd = pre_.read(preSamples);
        const FDN8::Out f = fdn_.run(pd * 0.5f + shim_, pd * 0.5f + shim_);
        const float c = feedbackHP_.run((f.left + f.right) * 0.5f);
        const float s1 = sh1_.run(c, ratio);
        ++runs1_;
        if (k == 2) {
            // An octave and a fifth, 2^(19/12). This shifter runs only for this interval and
            // otherwise keeps its state untouched.
            const float s2 = sh2_.run(c, 2.9966f);
            ++runs2_;
            // Halved so that two voices feed back about as much as one.
            shim_ = (s1 + s2) * 0.5f * amt;
        } else {
            shim_ = s1 * amt;
        }
        left[i] = left[i] * dry + f.left * wet * 1.6f;
        right[i] = right[i] * dry + f.right * wet * 1.6f;
    }
}

} // namespace tx
