/*
 * Treats the vocal as a mono source: process() averages both channels, low-passes the result with
 * air_ and feeds it to the panner, the reflection line and the tail network. The weighted sum of
 * the three replaces the buffer. The tail takes the reflections as part of its input, so they are
 * computed first. prepare() must run before process(): it sizes the delay line for the sample rate
 * and makes the next block set up the tail and the low-pass again.
 */
#include "audio/kernels/vocal_space_kernel.h"

#include "audio/kernels/fx_helpers.h"
#include "audio/kernels/fx_row.h"

#include <algorithm>
#include <cmath>

namespace tx {

FXSpec VocalSpaceKernel::effectDef()
{
    FXSpec s = fxRow("vspc", "Vocal Space Designer", "Cantrelle", true);
    s.summary = QStringLiteral("Put the vocal in a real-sounding room — booth, club, hall, car, stage");
    // Listed in the order of enum Param, by which process() addresses the values.
    s.params = {
        FXParams::choice("space", "Space", spaces(), 1),
        FXParams::num("az", "Position", -90, 90, 0, "°"),
        FXParams::pct("dist", "Distance", 25),
        FXParams::pct("er", "Reflections", 40),
        FXParams::pct("tail", "Reverb Tail", 35),
        FXParams::pct("width", "Width", 80),
        FXParams::db("out", "Output", -12, 12, 0),
    };
    s.presets = {
        fxPreset("Dry Booth",
            {{"space", 0}, {"az", 0}, {"dist", 5}, {"er", 30}, {"tail", 15}, {"width", 50}, {"out", 0}}),
        fxPreset("Live Room",
            {{"space", 1}, {"az", 0}, {"dist", 25}, {"er", 45}, {"tail", 35}, {"width", 80}, {"out", 0}}),
        fxPreset("In the Club",
            {{"space", 2}, {"az", 0}, {"dist", 40}, {"er", 50}, {"tail", 45}, {"width", 90}, {"out", 0}}),
        fxPreset("Concert Hall",
            {{"space", 3}, {"az", 0}, {"dist", 45}, {"er", 40}, {"tail", 55}, {"width", 100}, {"out", 0}}),
        fxPreset("Cathedral Choir",
            {{"space", 4}, {"az", 0}, {"dist", 55}, {"er", 35}, {"tail", 70}, {"width", 100}, {"out", 0}}),
        fxPreset("Car Speakers",
            {{"space", 5}, {"az", 0}, {"dist", 20}, {"er", 70}, {"tail", 20}, {"width", 60}, {"out", 0}}),
        fxPreset("Festival Stage",
            {{"space", 6}, {"az", 0}, {"dist", 50}, {"er", 30}, {"tail", 30}, {"width", 100}, {"out", 0}}),
    };
    s.make = [](int count) { return std::make_unique<VocalSpaceKernel>(count); };
    return s;
}

// The order must match the shape table, because one index selects both: 3 is "Concert Hall" here
// and size 1.6 with a 2.4 s decay there. process() also singles out index 5 as the car.
const QStringList& VocalSpaceKernel::spaces()
{
    static const QStringList n {QStringLiteral("Vocal Booth"), QStringLiteral("Studio Live Room"),
        QStringLiteral("Club"), QStringLiteral("Concert Hall"), QStringLiteral("Cathedral"),
        QStringLiteral("Car"), QStringLiteral("Outdoor Stage")};
    return n;
}

void VocalSpaceKernel::prepare(double sampleRate, int)
{
    setSampleRate(sampleRate);
    head_.prepare(sampleRate);
    er_ = DelayLine(int(0.16 * sampleRate)); // the longest tap: 53.9 ms × 2.4 = 129 ms
    tail_.prepare(sampleRate, 2.6f);
    // No Space or Distance value is negative, so the next process() sees both as changed and
    // recomputes what depends on the new sample rate.
    lastSpace_ = lastDist_ = -1;
    reset();
}

void VocalSpaceKernel::reset()
{
    head_.reset();
    er_.clear();
    tail_.reset();
    air_.reset();
}

void VocalSpaceKernel::process(float* left, float* right, int frames)
{
    const double sr = sampleRate();
    const int k = std::clamp(int(std::round(p(space))), 0, 6);
    const Shape& room = shape[std::size_t(k)];
    if (p(space) != lastSpace_) {
        lastSpace_ = p(space);
        // Runs from 0.62 for the car to 2.42 for the cathedral, below the 2.6 handed to
        // tail_.prepare().
        tail_.setSize(0.8f * room.size + 0.5f);
        tail_.setDamping(room.damping);
        tail_.feedback = tail_.feedbackFor(room.rt60);
        tail_.modDepth = k == 5 ? 2 : 6; // "Car": a small, steady cabin
    }
    const float d = p(dist) / 100;
    if (d != lastDist_) {
        lastDist_ = d;
        // The cutoff falls linearly with distance: 20 kHz at 0 %, 17.25 kHz at 25 %, 9 kHz at 100
        // %.
        air_.set(BQ::Kind::lowpass, 20000 - 11000 * double(d), 0.6, 0, sr);
    }
    head_.set(p(az), 0);
    // Distance raises the reflection and tail gains while dg lowers the direct sound. At the
    // defaults (Distance 25, Reflections 40, Reverb Tail 35) eg is 0.4 × 0.65 = 0.26, tg is 0.35 ×
    // 0.55 = 0.19 and dg is 1 / 1.625 = 0.62.
    const float eg = p(er) / 100 * (d + 0.4f);
    const float tg = p(tail) / 100 * (d + 0.3f);
    const float w = p(width) / 100;
    const float og = dbToGainIn<float>(p(out));
    const float dg = 1 / (1 + 2.5f * d);
    const float es = float(room.size * sr * 0.001); // reflection samples per ms
    for (int i = 0; i < frames; ++i) {
        const float a = air_.run((left[i] + right[i]) * 0.5f);
        er_.write(a);
        const Binaural::Ears direct = head_.run(dg * a);
        float ol = direct.left, orr = direct.right;
        float accL = 0, accR = 0;
        if (eg > 0) {
            for (const Tap& t : taps) {
                const float x = er_.read(std::max(t.ms * es, 1.0f)) * t.gain;
                // Width scales the pan: at 0 both sides get half the tap, while at 100 % a tap
                // panned 0.9 goes 95 % right and 5 % left.
                const float q = t.pan * w;
                accR += x * (1 + q) * 0.5f;
                accL += x * (1 - q) * 0.5f;
            }
            ol += eg * accL;
            orr += eg * accR;
        }
        if (tg > 0) {
            // The reflections enter before eg is applied, so the Reflections amount does not scale
            // what the tail receives; at 0 the taps are skipped and a alone feeds it.
            const FDN8::Out t = tail_.run((accL + a) * 0.25f, (accR + a) * 0.25f);
            const float mid = (t.left + t.right) * 0.5f;
            const float side = (t.left - t.right) * 0.5f * w; // Width 0: a mono tail
            ol += tg * (mid + side);
            orr += tg * (mid - side);
        }
        left[i] = ol * og;
        right[i] = orr * og;
    }
}

} // namespace tx
