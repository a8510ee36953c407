#include "audio/kernels/studio_delay_kernel.h"

#include "audio/kernels/kalmora_fx.h"

#include <algorithm>
#include <cmath>

namespace tx {

const QStringList& StudioDelayKernel::divisions()
{
    static const QStringList d {QStringLiteral("Free"), QStringLiteral("1/1"), QStringLiteral("1/2"),
        QStringLiteral("1/4"), QStringLiteral("1/4 D"), QStringLiteral("1/4 T"), QStringLiteral("1/8"),
        QStringLiteral("1/8 D"), QStringLiteral("1/8 T"), QStringLiteral("1/16"), QStringLiteral("1/16 D"),
        QStringLiteral("1/32")};
    return d;
}

float StudioDelayKernel::delayMs(int division, float freeMs, double bpm)
{
    if (division < 1)
        return freeMs;
    return float(60000 / std::max(30.0, bpm) * beats[std::size_t(std::min(division, 11))]);
}

FXSpec StudioDelayKernel::effectDef()
{
    FXSpec s = fxRow("sdly", "Studio Delay", "Space & Width");
    s.summary = QStringLiteral("Clean digital delay that locks to the song tempo");
    s.params = {
        FXParam::choice(QStringLiteral("sync"), QStringLiteral("Sync"), divisions(), 6),
        FXParam::ms(QStringLiteral("time"), QStringLiteral("Free Time"), 1, 2000, 375, true),
        FXParam::pct(QStringLiteral("fb"), QStringLiteral("Feedback"), 0, 95, 35),
        FXParam::hz(QStringLiteral("lo"), QStringLiteral("Low Cut"), 20, 2000, 120),
        FXParam::hz(QStringLiteral("hi"), QStringLiteral("High Cut"), 1000, 20000, 8000),
        FXParam::toggle(QStringLiteral("ping"), QStringLiteral("Ping-Pong"), false),
        FXParam::pct(QStringLiteral("width"), QStringLiteral("Width"), 0, 100, 100),
        FXParam::pct(QStringLiteral("mix"), QStringLiteral("Mix"), 0, 100, 30),
    };
    s.presets = {
        {QStringLiteral("1/8 Ping-Pong"), {6, 375, 40, 150, 7000, 1, 100, 28}},
        {QStringLiteral("Dotted 1/8"), {7, 375, 45, 200, 6000, 0, 100, 30}},
        {QStringLiteral("Quarter Echo"), {3, 375, 30, 120, 8000, 0, 80, 25}},
        {QStringLiteral("Slapback"), {0, 95, 5, 100, 9000, 0, 50, 30}},
        {QStringLiteral("Wash"), {2, 375, 80, 300, 4000, 1, 100, 35}},
    };
    s.make = [](int count) { return std::make_unique<StudioDelayKernel>(count); };
    return s;
}

void StudioDelayKernel::allocate(double sampleRate, int)
{
    dl_ = DelayLine(int(sampleRate * 8.2));
    dr_ = DelayLine(int(sampleRate * 8.2));
    lastLo_ = -1;
    lastHi_ = -1;
}

void StudioDelayKernel::reset()
{
    dl_.clear();
    dr_.clear();
    for (BQ* f : {&hpL_, &hpR_, &lpL_, &lpR_})
        f->reset();
    cur_ = -1;
}

void StudioDelayKernel::process(float* left, float* right, int frames)
{
    const double sr = sampleRate();
    const float t = delayMs(int(std::round(p(sync))), p(time), KalmoraFX::tempo().value());
    const float D = std::min(std::max(2.0f, t * 0.001f * float(sr)), float(dl_.capacity() - 2));
    if (cur_ < 0)
        cur_ = D; // the first block starts at the target; later changes glide
    const float g = p(fb) / 100;
    if (p(lo) != lastLo_) {
        lastLo_ = p(lo);
        hpL_.set(BQ::Kind::highpass, lastLo_, 0.7, 0, sr);
        hpR_ = hpL_;
    }
    if (p(hi) != lastHi_) {
        lastHi_ = p(hi);
        lpL_.set(BQ::Kind::lowpass, lastHi_, 0.7, 0, sr);
        lpR_ = lpL_;
    }
    const bool pingPong = p(ping) > 0.5f;
    const float w = p(width) / 100;
    const float m = p(mix) / 100;
    const float dry = 1 - 0.5f * m; // at Mix 100 % half of the dry signal remains
    for (int i = 0; i < frames; ++i) {
        cur_ += (D - cur_) * 0.0008f; // a time change bends the pitch like a tape delay
        // Read before write: a read of D returns the input D frames back.
        const float wl = lpL_.run(hpL_.run(dl_.read(cur_)));
        const float wr = lpR_.run(hpR_.run(dr_.read(cur_)));
        if (pingPong) {
            // The mono input enters the left line only; echoes cross over, starting on the left.
            dl_.write((left[i] + right[i]) * 0.5f + g * wr);
            dr_.write(g * wl);
        } else {
            dl_.write(left[i] + g * wl);
            dr_.write(right[i] + g * wr);
        }
        const float mid = (wl + wr) * 0.5f;
        const float side = (wl - wr) * 0.5f * w;
        left[i] = (mid + side) * m + left[i] * dry;
        right[i] = (mid - side) * m + right[i] * dry;
    }
}

float syncedRate(float division, float freeHz)
{
    const float d = std::round(division);
    if (!(d >= 1))
        return freeHz;
    const float ms = StudioDelayKernel::delayMs(int(std::min(d, 11.0f)), 500, KalmoraFX::tempo().value());
    return 1000 / std::max(1.0f, ms);
}

} // namespace tx
