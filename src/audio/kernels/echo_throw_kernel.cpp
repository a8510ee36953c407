/*
 * Watches the level of the mono input for the end of a phrase and then replays the last 0.3 s into
 * the effects. An envelope follower and its slow peak decide what counts as voice, and a pause
 * after a long enough phrase opens a gate. The gate fades in the delayed history, which joins the
 * constant send, passes the high-pass and feeds the echo lines, the reverb or both. Gate, counters
 * and line contents carry over from block to block; prepare has to come first, as it sizes the
 * lines and sets the hold length the gate relies on.
 */
#include "audio/kernels/echo_throw_kernel.h"

#include "audio/kernels/fx_helpers.h"
#include "audio/kernels/fx_row.h"
#include "audio/kernels/studio_delay_kernel.h"

#include <algorithm>
#include <cmath>

namespace tx {

FXSpec EchoThrowKernel::effectDef()
{
    FXSpec s = fxRow("ethr", "Echo Throw", "Cantrelle", true);
    s.summary = QStringLiteral("Automatically throws an echo or reverb on the last word of every phrase");
    s.params = {
        FXParams::choice("sync", "Sync", StudioDelayKernel::divisions(), 3),
        FXParams::ms("time", "Free Time", 50, 2000, 500, true),
        FXParams::pct("fb", "Feedback", 0, 90, 40),
        FXParams::choice("type", "Throw", types(), 0),
        FXParams::pct("sens", "Sensitivity", 50),
        FXParams::hz("tone", "Tone", 1000, 16000, 6000),
        FXParams::pct("lvl", "Throw Level", 70),
        FXParams::pct("always", "Constant Send", 0),
    };
    s.presets = {
        fxPreset("Quarter Throw",
            {{"sync", 3}, {"time", 500}, {"fb", 40}, {"type", 0}, {"sens", 50}, {"tone", 6000}, {"lvl", 70},
                {"always", 0}}),
        fxPreset("Dotted 1/8 Throw",
            {{"sync", 7}, {"time", 375}, {"fb", 45}, {"type", 0}, {"sens", 50}, {"tone", 5000}, {"lvl", 70},
                {"always", 0}}),
        fxPreset("Big Reverb Tail",
            {{"sync", 3}, {"time", 500}, {"fb", 20}, {"type", 1}, {"sens", 50}, {"tone", 8000}, {"lvl", 80},
                {"always", 0}}),
        fxPreset("Echo + Verb",
            {{"sync", 3}, {"time", 500}, {"fb", 35}, {"type", 2}, {"sens", 55}, {"tone", 6000}, {"lvl", 70},
                {"always", 5}}),
        fxPreset("Hip-Hop Ad-Lib",
            {{"sync", 6}, {"time", 250}, {"fb", 30}, {"type", 0}, {"sens", 60}, {"tone", 4500}, {"lvl", 60},
                {"always", 0}}),
    };
    s.make = [](int count) { return std::make_unique<EchoThrowKernel>(count); };
    return s;
}

const QStringList& EchoThrowKernel::types()
{
    // The order has to match the Throw enumerators, since process compares the rounded choice with
    // their values.
    static const QStringList n {
        QStringLiteral("Echo"), QStringLiteral("Reverb"), QStringLiteral("Echo + Reverb")};
    return n;
}

void EchoThrowKernel::prepare(double sampleRate, int)
{
    setSampleRate(sampleRate);
    // Set before the history line is built, because its size and the later read position both
    // depend on it.
    holdLen_ = int(0.3 * sampleRate);
    hist_ = DelayLine(holdLen_ + 8);
    dl_ = DelayLine(int(8.2 * sampleRate)); // a "1/1" bar at 30 beats per minute
    dr_ = DelayLine(int(8.2 * sampleRate));
    verb_.prepare(sampleRate, 2);
    // The size has to precede feedbackFor, which works from the current line lengths. Here the
    // mean line is about 70 ms, so a decay of 3.2 s gives a loop gain near 0.86. The 2 passed to
    // prepare leaves room for this 1.6.
    verb_.setSize(1.6f);
    verb_.setDamping(7000);
    verb_.feedback = verb_.feedbackFor(3.2);
    hp_.set(BQ::Kind::highpass, 250, 0.7, 0, sampleRate);
    env_.set(5, 60, sampleRate);
    // No Tone setting can equal −1, so the next process call designs the tone filters for the new
    // sample rate.
    lastTone_ = -1;
    reset();
}

void EchoThrowKernel::reset()
{
    hist_.clear();
    dl_.clear();
    dr_.clear();
    verb_.reset();
    for (BQ* f : {&lpL_, &lpR_, &hp_})
        f->reset();
    env_.v = 0;
    peak_ = 0;
    voicedFor_ = voicedAtRise_ = throwLeft_ = 0;
    sendG_ = 0;
    throwsFired_ = 0;
    echoDelay_ = 8;
}

void EchoThrowKernel::process(float* left, float* right, int frames)
{
    const double sr = sampleRate();
    const float echoMs
        = StudioDelayKernel::delayMs(int(std::round(p(sync))), p(time), KalmoraFX::tempo().value());
    // The throw signal is already holdLen_ samples late, so the first echo lands one echo time
    // after the captured word.
    echoDelay_ = std::clamp(float(echoMs * 0.001 * sr) - float(holdLen_), 8.0f, float(dl_.capacity() - 4));
    const float D = echoDelay_;
    const float f = p(fb) / 100;
    const int y = int(std::round(p(type)));
    const float n = p(sens) / 100;
    const float tl = p(lvl) / 100;
    const float cs = p(always) / 100;
    if (p(tone) != lastTone_) {
        lastTone_ = p(tone);
        lpL_.set(BQ::Kind::lowpass, lastTone_, 0.7, 0, sr);
        lpR_ = lpL_;
    }
    const float drop = dbToGainIn<float>(12 * n - 20); // −20 dB at Sensitivity 0, −8 dB at 100
    // The peak fades with a time constant of 1.2 s, so a quieter phrase after a loud one is soon
    // measured against its own level.
    const float pd = Env::coef(1200, sr);
    const int mv = int(0.25 * sr); // shortest phrase that throws
    const float rs = float(1 / (sr * 0.01)); // a full gate ramp takes 10 ms
    for (int i = 0; i < frames; ++i) {
        const float mono = (left[i] + right[i]) * 0.5f;
        hist_.write(mono);
        // Has to be taken before the follower runs, as it compares the input with the previous
        // envelope value.
        const bool rising = std::fabs(mono) > env_.v;
        const float e = env_.run(std::fabs(mono));
        peak_ = std::max(e, peak_ * pd);
        // A phrase counts its voiced samples up to the follower's last rise: the release tail after
        // the last word is not part of the phrase's length.
        if (e > 0.003f && e > 0.25f * peak_) {
            ++voicedFor_;
            if (rising)
                voicedAtRise_ = voicedFor_;
        } else if (e < peak_ * drop) {
            // Only a phrase of more than 0.25 s throws, and not while an earlier throw is still
            // playing. The counts are cleared either way, so a pause cannot fire twice for one
            // phrase. At Sensitivity 50 the pause begins at 0.2 of the peak; between that and 0.25
            // neither branch runs and the counts hold.
            if (voicedAtRise_ > mv && throwLeft_ == 0) {
                throwLeft_ = holdLen_;
                ++throwsFired_;
            }
            voicedFor_ = 0;
            voicedAtRise_ = 0;
        }
        float target = 0;
        if (throwLeft_ > 0) {
            target = 1;
            --throwLeft_;
        }
        // Moves by at most rs per sample, 1/480 at 48 kHz, so the replayed piece starts and ends
        // without a click. The fade-out runs on after throwLeft_ has reached 0.
        sendG_ += std::clamp(target - sendG_, -rs, rs);
        // The read lags by as many samples as the gate stays open, so the gate replays exactly the
        // stretch that led up to the trigger.
        const float h = hist_.read(float(holdLen_));
        const float s = hp_.run(h * sendG_ * tl + mono * cs * 0.5f);
        float wl = 0, wr = 0;
        if (y != reverb) {
            // Ping-pong: the throw enters on the left; each repeat crosses sides through the tone
            // filter.
            const float a = lpL_.run(dl_.read(D));
            const float b = lpR_.run(dr_.read(D));
            dl_.write(f * b + s);
            dr_.write(f * a);
            wl = a;
            wr = b;
        }
        if (y != echo) {
            const FDN8::Out o = verb_.run(s * 0.4f, s * 0.4f);
            wl += 1.5f * o.left;
            wr += 1.5f * o.right;
        }
        left[i] += wl;
        right[i] += wr;
    }
}

} // namespace tx
