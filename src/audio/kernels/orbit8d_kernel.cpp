/*
 * Carries the input around the listener's head as a mono source, adds a room and blends the result
 * over the original stereo signal. For each frame, process folds left and right to mono, sends it
 * through the binaural stage at the current direction and separately through the room, then
 * crossfades by Mix. The orbit is a phase in cycles that runs on from block to block; every 16
 * frames it is turned into a new azimuth and elevation. Run prepare before process: it readies
 * both stages for the sample rate and ends in reset, which brings the source back to the front.
 */
#include "audio/kernels/orbit8d_kernel.h"

#include "audio/kernels/fx_row.h"
#include "audio/kernels/orbit_sync.h"

#include <cmath>
#include <numbers>

namespace tx {

FXSpec Orbit8DKernel::effectDef()
{
    FXSpec s;
    s.code = QStringLiteral("orb8");
    s.name = QStringLiteral("8D Orbit");
    s.category = QStringLiteral("3D & Immersive");
    s.summary = QStringLiteral("The 8D audio effect — the sound circles around your head");
    // Keep this order in step with enum Param, whose values are the indices passed to p().
    s.params = {
        FXParams::choice("sync", "Orbit Length", OrbitSync::names(), 2),
        FXParams::hz("rate", "Free Rate", 0.02f, 2, 0.12f),
        FXParams::choice(
            "dir", "Direction", {QStringLiteral("Clockwise"), QStringLiteral("Counter-Clockwise")}, 0),
        FXParams::pct("wob", "Height Wobble", 30),
        FXParams::pct("dist", "Distance", 25),
        FXParams::pct("room", "Room", 30),
        FXParams::pct("mix", "Mix", 100),
    };
    s.presets = {
        fxPreset("Classic 8D",
            {{"sync", 2}, {"rate", 0.12f}, {"dir", 0}, {"wob", 30}, {"dist", 25}, {"room", 30},
                {"mix", 100}}),
        fxPreset("Slow Drift",
            {{"sync", 4}, {"rate", 0.05f}, {"dir", 0}, {"wob", 20}, {"dist", 30}, {"room", 40},
                {"mix", 100}}),
        fxPreset("Fast Spin",
            {{"sync", 1}, {"rate", 0.5f}, {"dir", 1}, {"wob", 40}, {"dist", 20}, {"room", 20}, {"mix", 100}}),
        fxPreset("Subtle Motion",
            {{"sync", 3}, {"rate", 0.1f}, {"dir", 0}, {"wob", 10}, {"dist", 10}, {"room", 15}, {"mix", 50}}),
    };
    s.make = [](int count) { return std::make_unique<Orbit8DKernel>(count); };
    return s;
}

void Orbit8DKernel::prepare(double sampleRate, int)
{
    setSampleRate(sampleRate);
    head_.prepare(sampleRate);
    room_.prepare(sampleRate, 2);
    room_.setSize(0.8f);
    room_.setDamping(5000);
    room_.feedback = room_.feedbackFor(0.9);
    reset();
}

void Orbit8DKernel::reset()
{
    head_.reset();
    room_.reset();
    phase_ = 0;
    counter_ = 0;
    shownAzimuth_.store(0, std::memory_order_relaxed);
}

void Orbit8DKernel::process(float* left, float* right, int frames)
{
    const double orbitHz = OrbitSync::hz(p(sync), p(rate), KalmoraFX::tempo().value());
    const float swing = p(wob) / 100 * 30; // degrees of elevation
    const float d = p(dist) / 100;
    const float roomAmt = p(room) / 100;
    const float wet = p(mix) / 100;
    // Gain of the direct sound: 1 at no distance, 2/3 at the default 25 % and 1/3 at 100 %.
    const float g = 1 / (2 * d + 1);
    const bool counterClockwise = p(dir) >= 0.5f;
    const double step = orbitHz / sampleRate();
    for (int i = 0; i < frames; ++i) {
        if (counter_ == 0) {
            // Folded below into −180 to 180 degrees: phase 0.75 gives 270, which becomes −90, or
            // −270 counter-clockwise, which becomes 90.
            double a = phase_ * 360;
            if (counterClockwise)
                a = -a;
            a = std::fmod(a, 360.0);
            if (a > 180)
                a -= 360;
            if (a < -180)
                a += 360;
            shownAzimuth_.store(float(a), std::memory_order_relaxed);
            // Half a sine per orbit, so the height is 0 at phase 0 and peaks at phase 0.5, behind
            // the head; a wobble of 30 peaks at 9 degrees.
            head_.set(float(a), float(std::sin(std::numbers::pi * phase_)) * swing);
        }
        counter_ = (counter_ + 1) & 15;
        phase_ += step;
        // One subtraction is enough because step is far below 1.
        if (phase_ >= 1)
            phase_ -= 1;
        const float m = (left[i] + right[i]) * 0.5f;
        Binaural::Ears e = head_.run(g * m);
        if (roomAmt > 0) {
            const FDN8::Out r = room_.run(0.25f * m, 0.25f * m); // the room hears the undimmed signal
            e.left += r.left * roomAmt;
            e.right += r.right * roomAmt;
        }
        left[i] += (e.left - left[i]) * wet;
        right[i] += (e.right - right[i]) * wet;
    }
}

} // namespace tx
