/*
 * Adds two detuned copies of the input to the untouched stereo signal. Both copies come from one
 * delay line holding the mono sum, read at two positions that sines of different rates sweep. The
 * moving read position is what bends the pitch. prepare sizes the line for the sample rate and has
 * to run before process; reset empties it and puts the two sweeps back at their staggered starting
 * phases.
 */
#include "audio/kernels/doubler_kernel.h"

#include "audio/kernels/fx_helpers.h"
#include "audio/kernels/fx_row.h"

#include <cmath>
#include <numbers>

namespace tx {

namespace {
constexpr double rateA = 0.23; // Hz
constexpr double rateB = 0.31;
} // namespace

FXSpec DoublerKernel::effectDef()
{
    FXSpec s = fxRow("dblr", "Vocal Doubler", "Vocal");
    s.summary = QStringLiteral("Turns one take into a thick double-tracked sound");
    s.params = {
        FXParams::num("det", "Detune", 0, 30, 12, "ct"),
        FXParams::ms("delay", "Delay", 5, 50, 18, false),
        FXParams::pct("width", "Width", 80),
        FXParams::pct("mix", "Mix", 50),
    };
    s.presets = {
        fxPreset("Natural Double", {{"det", 8}, {"delay", 16}, {"width", 70}, {"mix", 45}}),
        fxPreset("Wide Chorus Vox", {{"det", 18}, {"delay", 22}, {"width", 100}, {"mix", 55}}),
        fxPreset("Subtle Thicken", {{"det", 5}, {"delay", 12}, {"width", 50}, {"mix", 30}}),
    };
    s.make = [](int count) { return std::make_unique<DoublerKernel>(count); };
    return s;
}

void DoublerKernel::prepare(double sampleRate, int)
{
    setSampleRate(sampleRate);
    // The longest read is voice B at 50 ms delay and 30 ct: 1.35 · 50 ms plus twice a depth of 8.9
    // ms, about 85 ms, well inside the line.
    line_ = DelayLine(int(sampleRate * 0.12));
    reset();
}

void DoublerKernel::reset()
{
    line_.clear();
    phA_ = 0;
    phB_ = startPhaseB;
}

void DoublerKernel::process(float* left, float* right, int frames)
{
    if (frames <= 0)
        return;
    const double sr = sampleRate();
    // A sine-swept delay of depth d samples at rate f bends the pitch by at most 2π·f·d/sr; the
    // depth is chosen so that this equals the detune ratio (cents / 1731 ≈ ln 2 / 1200 · cents).
    const double c = p(det) / 1731.0;
    const double b = p(delay) * 0.001 * sr;
    const double dA = c * sr / (2 * std::numbers::pi * rateA);
    const double dB = c * sr / (2 * std::numbers::pi * rateB);
    // Adding the depth to the centre puts the lowest point of the sweep at the base delay, so more
    // detune never pulls a read ahead of the write.
    const double centreA = b + dA;
    const double centreB = 1.35 * b + dB;
    // The two gains sum to 1 at any width: 80 % gives 0.9 and 0.1, while 0 % gives 0.5 each and
    // the voices sit in the middle.
    const float e = p(width) / 100 * 0.5f;
    const float nearG = 0.5f + e;
    const float farG = 0.5f - e;
    const float w = p(mix) / 100;
    for (int i = 0; i < frames; ++i) {
        line_.write((left[i] + right[i]) * 0.5f);
        const double tA = std::sin(2 * std::numbers::pi * phA_) * dA + centreA;
        const double tB = std::sin(2 * std::numbers::pi * phB_) * dB + centreB;
        advancePhase(phA_, rateA / sr);
        advancePhase(phB_, rateB / sr);
        const float a = line_.read(float(tA));
        const float v = line_.read(float(tB));
        left[i] += (farG * v + nearG * a) * w; // voice A leans left
        right[i] += (farG * a + nearG * v) * w; // voice B leans right
    }
}

} // namespace tx
