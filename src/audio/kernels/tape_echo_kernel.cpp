/*
 * Plays the input back from two delay lines, filters and saturates what is read, and feeds it back
 * into the lines. For each frame process() glides the delay towards the set time, adds the wow and
 * flutter offset, reads both lines, writes input plus feedback, and finally adds the echo to the
 * output. prepare() sizes the lines and must come before the first block.
 */
#include "audio/kernels/tape_echo_kernel.h"

#include "audio/kernels/fx_helpers.h"
#include "audio/kernels/fx_row.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tx {

FXSpec TapeEchoKernel::effectDef()
{
    FXSpec s = fxRow("echo", "Tape Echo", "Space & Width");
    s.summary = QStringLiteral("Warm analog-style echo with wow, flutter and saturation");
    s.params = {
        FXParams::ms("time", "Time", 20, 1500, 375, true),
        FXParams::pct("fb", "Feedback", 0, 95, 40),
        FXParams::hz("tone", "Tone", 800, 12000, 4500),
        FXParams::pct("wow", "Wow/Flutter", 20),
        FXParams::pct("drive", "Drive", 30),
        FXParams::pct("mix", "Mix", 30),
        FXParams::toggle("ping", "Ping-Pong", false),
    };
    s.presets = {
        fxPreset("Slapback",
            {{"time", 110}, {"fb", 10}, {"tone", 6000}, {"wow", 10}, {"drive", 20}, {"mix", 30},
                {"ping", 0}}),
        fxPreset("Dub Delay",
            {{"time", 450}, {"fb", 70}, {"tone", 2500}, {"wow", 35}, {"drive", 50}, {"mix", 35},
                {"ping", 0}}),
        fxPreset("Ping-Pong 1/8",
            {{"time", 250}, {"fb", 45}, {"tone", 5000}, {"wow", 15}, {"drive", 25}, {"mix", 30},
                {"ping", 1}}),
        fxPreset("Space Echo",
            {{"time", 600}, {"fb", 82}, {"tone", 3500}, {"wow", 50}, {"drive", 60}, {"mix", 35},
                {"ping", 0}}),
    };
    s.make = [](int count) { return std::make_unique<TapeEchoKernel>(count); };
    return s;
}

void TapeEchoKernel::prepare(double sampleRate, int)
{
    setSampleRate(sampleRate);
    // The longest read is 1500 ms plus 2.25 times the 2.5 ms wow depth, about 1506 ms, so 1.7 s
    // leaves headroom.
    dl_ = DelayLine(int(sampleRate * 1.7));
    dr_ = DelayLine(int(sampleRate * 1.7));
    lastTone_ = -1;
    reset();
}

void TapeEchoKernel::reset()
{
    dl_.clear();
    dr_.clear();
    lpL_.reset();
    lpR_.reset();
    // A negative value marks the delay as unset, so the next block jumps to its time instead of
    // gliding there.
    cur_ = -1;
    ph1_ = ph2_ = 0;
}

void TapeEchoKernel::process(float* left, float* right, int frames)
{
    const double sr = sampleRate();
    const float T = float(p(time) * 0.001 * sr);
    if (cur_ < 0)
        cur_ = T; // the first block starts at the set time; later changes glide
    const float g = p(fb) / 100;
    if (p(tone) != lastTone_) {
        lastTone_ = p(tone);
        lpL_.set(BQ::Kind::lowpass, lastTone_, 0.6, 0, sr);
        lpR_ = lpL_;
    }
    const float W = float(p(wow) / 100 * 0.0025 * sr); // up to 2.5 ms
    const float k = 1 + 0.03f * p(drive); // 1 … 4
    const float w = p(mix) / 100;
    const bool pingPong = p(ping) > 0.5f;
    for (int i = 0; i < frames; ++i) {
        // The glide has a time constant of 2500 samples, about 57 ms at 44.1 kHz.
        cur_ += (T - cur_) * 0.0004f; // a change of time glides like a tape speed change
        const float a = float(std::sin(2 * std::numbers::pi * ph1_));
        const float b = float(std::sin(2 * std::numbers::pi * ph2_));
        advancePhase(ph1_, 0.7 / sr);
        advancePhase(ph2_, 5.3 / sr);
        // The added W offsets the swing, so the delay moves between cur_ − 0.25 W and cur_ + 2.25
        // W.
        const float r = std::max(2.0f, (a + 0.25f * b) * W + cur_ + W);
        // The tape is read before this frame is written: a read of r is the input r frames back.
        const float eL = std::tanh(k * lpL_.run(dl_.read(r))) / k;
        const float eR = std::tanh(k * lpR_.run(dr_.read(r))) / k;
        // Crossed feedback makes the sides alternate: a click is heard left after one delay, right
        // after two at g times the level, and left again after three at g².
        if (pingPong) {
            dl_.write(eR * g + (left[i] + right[i]) * 0.5f); // the input enters the left tape only
            dr_.write(eL * g);
        } else {
            dl_.write(eL * g + left[i]);
            dr_.write(eR * g + right[i]);
        }
        // The dry signal keeps its full level; mix only sets how much echo is added.
        left[i] += eL * w;
        right[i] += eR * w;
    }
}

} // namespace tx
