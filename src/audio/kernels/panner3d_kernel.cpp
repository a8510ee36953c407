/*
 * Folds the input to mono and replaces it with a binaural image at a fixed direction, with
 * distance rendered as duller, quieter direct sound and more room. Direction and the block's gains
 * are taken once per block, while the direct gain glides from sample to sample. The room is fed
 * after the air filter and that gain, so it dims with the source as well. prepare has to come
 * first, as it readies the stages for the sample rate.
 */
#include "audio/kernels/panner3d_kernel.h"

#include "audio/kernels/fx_helpers.h"

namespace tx {

FXSpec Panner3DKernel::effectDef()
{
    FXSpec s;
    s.code = QStringLiteral("pn3d");
    s.name = QStringLiteral("3D Panner");
    s.category = QStringLiteral("3D & Immersive");
    s.summary = QStringLiteral("Place any sound around, above or behind the listener (best on headphones)");
    s.params = {
        FXParams::num("az", "Direction", -180, 180, 0, "°"),
        FXParams::num("el", "Height", -45, 90, 0, "°"),
        FXParams::pct("dist", "Distance", 20),
        FXParams::pct("room", "Room", 20),
        FXParams::db("out", "Output", -12, 12, 0),
    };
    s.presets = {
        fxPreset("Front Center", {{"az", 0}, {"el", 0}, {"dist", 10}, {"room", 15}, {"out", 0}}),
        fxPreset("Hard Right", {{"az", 90}, {"el", 0}, {"dist", 20}, {"room", 20}, {"out", 0}}),
        fxPreset("Behind You", {{"az", 180}, {"el", 0}, {"dist", 30}, {"room", 25}, {"out", 0}}),
        fxPreset("Overhead", {{"az", 0}, {"el", 70}, {"dist", 25}, {"room", 20}, {"out", 0}}),
        fxPreset("Far Left Corner", {{"az", -120}, {"el", 10}, {"dist", 70}, {"room", 40}, {"out", 0}}),
    };
    s.make = [](int count) { return std::make_unique<Panner3DKernel>(count); };
    return s;
}

void Panner3DKernel::prepare(double sampleRate, int)
{
    setSampleRate(sampleRate);
    head_.prepare(sampleRate);
    room_.prepare(sampleRate, 2);
    room_.setSize(0.55f);
    room_.setDamping(6000);
    room_.feedback = room_.feedbackFor(0.45);
    // No real distance is negative, so the next block is certain to design the air filter for the
    // new rate.
    lastDist_ = -1;
    reset();
}

void Panner3DKernel::reset()
{
    head_.reset();
    room_.reset();
    air_.reset();
    gain_ = 1;
}

void Panner3DKernel::process(float* left, float* right, int frames)
{
    head_.set(p(az), p(el));
    const float d = p(dist) / 100;
    if (d != lastDist_) {
        lastDist_ = d;
        // The cutoff falls in a straight line with distance: 20000 Hz at 0 %, 17400 Hz at 20 % and
        // 7000 Hz at 100 %.
        air_.set(BQ::Kind::lowpass, 20000 - 13000 * double(d), 0.6, 0, sampleRate());
    }
    const float outGain = dbToGainIn<float>(p(out));
    // At zero distance 30 % of the Room setting remains. Distance 20 with Room 20 gives (0.14 +
    // 0.3) × 0.2 = 0.088.
    const float roomAmt = (0.7f * d + 0.3f) * p(room) / 100;
    const float target = 1 / (3 * d + 1); // the direct sound falls to a quarter at full distance
    for (int i = 0; i < frames; ++i) {
        // Closes a thousandth of the gap per sample, about 21 ms at 48 kHz, so a moved Distance
        // doesn't step the level.
        gain_ += (target - gain_) * 0.001f;
        const float m = air_.run((left[i] + right[i]) * 0.5f) * gain_;
        Binaural::Ears e = head_.run(m);
        if (roomAmt > 0) {
            const FDN8::Out r = room_.run(0.3f * m, 0.3f * m);
            e.left += r.left * roomAmt;
            e.right += r.right * roomAmt;
        }
        left[i] = e.left * outGain;
        right[i] = e.right * outGain;
    }
}

} // namespace tx
