#include "audio/kernels/vocal_space_kernel.h"

#include "audio/kernels/fx_helpers.h"
#include "audio/kernels/kalmora_fx.h"

#include <algorithm>
#include <cmath>

namespace tx {

FXSpec VocalSpaceKernel::effectDef()
{
    FXSpec s = fxRow("vspc", "Vocal Space Designer", "Cantrelle", true);
    s.summary = QStringLiteral("Put the vocal in a real-sounding room — booth, club, hall, car, stage");
    s.params = {
        FXParam::choice(QStringLiteral("space"), QStringLiteral("Space"), spaces(), 1),
        FXParam::num(QStringLiteral("az"), QStringLiteral("Position"), -90, 90, 0, QStringLiteral("°")),
        FXParam::pct(QStringLiteral("dist"), QStringLiteral("Distance"), 25),
        FXParam::pct(QStringLiteral("er"), QStringLiteral("Reflections"), 40),
        FXParam::pct(QStringLiteral("tail"), QStringLiteral("Reverb Tail"), 35),
        FXParam::pct(QStringLiteral("width"), QStringLiteral("Width"), 80),
        FXParam::db(QStringLiteral("out"), QStringLiteral("Output"), -12, 12, 0),
    };
    s.presets = {
        {QStringLiteral("Dry Booth"), {0, 0, 5, 30, 15, 50, 0}},
        {QStringLiteral("Live Room"), {1, 0, 25, 45, 35, 80, 0}},
        {QStringLiteral("In the Club"), {2, 0, 40, 50, 45, 90, 0}},
        {QStringLiteral("Concert Hall"), {3, 0, 45, 40, 55, 100, 0}},
        {QStringLiteral("Cathedral Choir"), {4, 0, 55, 35, 70, 100, 0}},
        {QStringLiteral("Car Speakers"), {5, 0, 20, 70, 20, 60, 0}},
        {QStringLiteral("Festival Stage"), {6, 0, 50, 30, 30, 100, 0}},
    };
    s.make = [](int count) { return std::make_unique<VocalSpaceKernel>(count); };
    return s;
}

const QStringList& VocalSpaceKernel::spaces()
{
    static const QStringList n {QStringLiteral("Vocal Booth"), QStringLiteral("Studio Live Room"),
        QStringLiteral("Club"), QStringLiteral("Concert Hall"), QStringLiteral("Cathedral"),
        QStringLiteral("Car"), QStringLiteral("Outdoor Stage")};
    return n;
}

void VocalSpaceKernel::allocate(double sampleRate, int)
{
    head_.prepare(sampleRate);
    er_ = DelayLine(int(0.16 * sampleRate)); // the longest tap: 53.9 ms × 2.4 = 129 ms
    tail_.prepare(sampleRate, 2.6f);
    lastSpace_ = lastDist_ = -1;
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
        tail_.setSize(0.8f * room.size + 0.5f);
        tail_.setDamping(room.damping);
        tail_.feedback = tail_.feedbackFor(room.rt60);
        tail_.modDepth = k == 5 ? 2 : 6; // "Car": a small, steady cabin
    }
    const float d = p(dist) / 100;
    if (d != lastDist_) {
        lastDist_ = d;
        air_.set(BQ::Kind::lowpass, 20000 - 11000 * double(d), 0.6, 0, sr);
    }
    head_.set(p(az), 0);
    const float eg = p(er) / 100 * (d + 0.4f);
    const float tg = p(tail) / 100 * (d + 0.3f);
    const float w = p(width) / 100;
    const float og = hvDbToGain(p(out));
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
                const float q = t.pan * w;
                accR += x * (1 + q) * 0.5f;
                accL += x * (1 - q) * 0.5f;
            }
            ol += eg * accL;
            orr += eg * accR;
        }
        if (tg > 0) {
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
