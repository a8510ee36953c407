#include "audio/kernels/tape_echo_kernel.h"

#include "audio/kernels/fx_helpers.h"
#include "audio/kernels/kalmora_fx.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tx {

FXSpec TapeEchoKernel::effectDef()
{
    FXSpec s = fxRow("echo", "Tape Echo", "Space & Width");
    s.summary = QStringLiteral("Warm analog-style echo with wow, flutter and saturation");
    s.params = {
        FXParam::ms(QStringLiteral("time"), QStringLiteral("Time"), 20, 1500, 375, true),
        FXParam::pct(QStringLiteral("fb"), QStringLiteral("Feedback"), 0, 95, 40),
        FXParam::hz(QStringLiteral("tone"), QStringLiteral("Tone"), 800, 12000, 4500),
        FXParam::pct(QStringLiteral("wow"), QStringLiteral("Wow/Flutter"), 20),
        FXParam::pct(QStringLiteral("drive"), QStringLiteral("Drive"), 30),
        FXParam::pct(QStringLiteral("mix"), QStringLiteral("Mix"), 30),
        FXParam::toggle(QStringLiteral("ping"), QStringLiteral("Ping-Pong"), false),
    };
    s.presets = {
        {QStringLiteral("Slapback"), {110, 10, 6000, 10, 20, 30, 0}},
        {QStringLiteral("Dub Delay"), {450, 70, 2500, 35, 50, 35, 0}},
        {QStringLiteral("Ping-Pong 1/8"), {250, 45, 5000, 15, 25, 30, 1}},
        {QStringLiteral("Space Echo"), {600, 82, 3500, 50, 60, 35, 0}},
    };
    s.make = [](int count) { return std::make_unique<TapeEchoKernel>(count); };
    return s;
}

void TapeEchoKernel::allocate(double sampleRate, int)
{
    dl_ = DelayLine(int(sampleRate * 1.7));
    dr_ = DelayLine(int(sampleRate * 1.7));
    lastTone_ = -1;
}

void TapeEchoKernel::reset()
{
    dl_.clear();
    dr_.clear();
    lpL_.reset();
    lpR_.reset();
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
        cur_ += (T - cur_) * 0.0004f; // a change of time glides like a tape speed change
        const float a = float(std::sin(2 * std::numbers::pi * ph1_));
        const float b = float(std::sin(2 * std::numbers::pi * ph2_));
        advancePhase(ph1_, 0.7 / sr);
        advancePhase(ph2_, 5.3 / sr);
        const float r = std::max(2.0f, (a + 0.25f * b) * W + cur_ + W);
        // The tape is read before this frame is written: a read of r is the input r frames back.
        const float eL = std::tanh(k * lpL_.run(dl_.read(r))) / k;
        const float eR = std::tanh(k * lpR_.run(dr_.read(r))) / k;
        if (pingPong) {
            dl_.write(eR * g + (left[i] + right[i]) * 0.5f); // the input enters the left tape only
            dr_.write(eL * g);
        } else {
            dl_.write(eL * g + left[i]);
            dr_.write(eR * g + right[i]);
        }
        left[i] += eL * w;
        right[i] += eR * w;
    }
}

} // namespace tx
