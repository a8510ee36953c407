/*
 * Measures the voice in six bands and slowly moves six peak filters so that its spectral shape
 * approaches a chosen profile. process follows the band powers of the unprocessed mono sum,
 * filters both channels and regularly calls update, which turns the powers into new gains. Since
 * the measurement comes before the filters, the correction does not feed back into itself. Powers,
 * gains and the voice gate persist between blocks until reset.
 */
#include "audio/kernels/smart_vocal_eq_kernel.h"

#include "audio/kernels/env.h"
#include "audio/kernels/fx_helpers.h"
#include "audio/kernels/fx_row.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace tx {

// Shared by the detectors and the peaks, so a band is measured where it is corrected; the columns
// of targets follow the same order.
const std::array<double, SmartVocalEQKernel::bandCount> SmartVocalEQKernel::freqs
    = {100, 250, 600, 1800, 4500, 11000};

// Levels in dB, one row per entry of profiles() in that order. Only a row's shape counts, because
// update subtracts its mean: the first row averages −3.33, so its −12 acts as −8.67.
const std::array<std::array<float, SmartVocalEQKernel::bandCount>, 6> SmartVocalEQKernel::targets = {{
    {-3, 1, 0, -1, -5, -12},
    {-12, -3, 0, -1, -4, -10},
    {-6, 1, 1, -2, -6, -13},
    {-8, 0, 1, -2, -6, -12},
    {-6, 1, 0, -1, -6, -16},
    {-8, 0, 1, -3, -7, -13},
}};

const QStringList& SmartVocalEQKernel::profiles()
{
    // A new name needs a row at the same place in targets and a wider clamp in update.
    static const QStringList s = {QStringLiteral("Male Rap"), QStringLiteral("Female Pop"),
        QStringLiteral("R&B Smooth"), QStringLiteral("Singer-Songwriter"), QStringLiteral("Podcast / Spoken"),
        QStringLiteral("Choir / Group")};
    return s;
}

const QStringList& SmartVocalEQKernel::speeds()
{
    static const QStringList s = {QStringLiteral("Slow"), QStringLiteral("Medium"), QStringLiteral("Fast")};
    return s;
}

FXSpec SmartVocalEQKernel::effectDef()
{
    FXSpec s = fxRow("sveq", "Smart Vocal EQ", "Cantrelle", true);
    s.summary = QStringLiteral("Listens to the voice and steers six bands toward a pro vocal tone");
    // The order has to match enum Param, by which process and update read the values.
    s.params = {
        FXParams::choice("prof", "Target", profiles(), 0),
        FXParams::pct("amt", "Amount", 60),
        FXParams::choice("speed", "Speed", speeds(), 1),
        FXParams::db("tilt", "Tilt (Dark ← → Bright)", -6, 6, 0),
        FXParams::db("out", "Output", -12, 12, 0),
    };
    s.presets = {
        fxPreset("Rap Vocal", {{"prof", 0}, {"amt", 60}, {"speed", 1}, {"tilt", 0}, {"out", 0}}),
        fxPreset("Pop Singer", {{"prof", 1}, {"amt", 60}, {"speed", 1}, {"tilt", 0.5f}, {"out", 0}}),
        fxPreset("R&B Silk", {{"prof", 2}, {"amt", 55}, {"speed", 0}, {"tilt", -0.5f}, {"out", 0}}),
        fxPreset("Acoustic Singer", {{"prof", 3}, {"amt", 50}, {"speed", 0}, {"tilt", 0}, {"out", 0}}),
        fxPreset("Podcast", {{"prof", 4}, {"amt", 70}, {"speed", 1}, {"tilt", 0}, {"out", 0}}),
        fxPreset("Backing Choir", {{"prof", 5}, {"amt", 50}, {"speed", 0}, {"tilt", -1}, {"out", 0}}),
    };
    s.make = [](int count) { return std::make_unique<SmartVocalEQKernel>(count); };
    return s;
}

void SmartVocalEQKernel::prepare(double sampleRate, int)
{
    // Comes before reset, which computes the peaks from the stored rate.
    setSampleRate(sampleRate);
    for (int i = 0; i < bandCount; ++i)
        det_[std::size_t(i)].set(BQ::Kind::bandpass, freqs[std::size_t(i)], 1, 0, sampleRate);
    reset();
}

void SmartVocalEQKernel::reset()
{
    // The steering gains are running state: the peaks start flat again.
    for (int i = 0; i < bandCount; ++i) {
        const std::size_t b = std::size_t(i);
        det_[b].reset();
        // A fresh filter drops the old signal history before the flat setting is applied; the
        // right channel then starts as a copy.
        eqL_[b] = BQ {};
        eqL_[b].set(BQ::Kind::peak, freqs[b], 0.9, 0, sampleRate());
        eqR_[b] = eqL_[b];
    }
    power_.fill(0);
    g6_.fill(0);
    lv_.fill(0);
    counter_ = 0;
    active_ = 0;
}

void SmartVocalEQKernel::process(float* left, float* right, int frames)
{
    const float og = dbToGainIn<float>(p(out));
    const float pc = Env::coef(300, sampleRate());
    for (int n = 0; n < frames; ++n) {
        // Taken before the loop's end overwrites left and right, so the detectors hear the input
        // and not the corrected sound.
        const float mono = (left[n] + right[n]) * 0.5f;
        float sum = 0;
        for (int i = 0; i < bandCount; ++i) {
            const float y = det_[std::size_t(i)].run(mono);
            float& pw = power_[std::size_t(i)];
            // A one-pole average of the squared band signal, pc being the share of the old value
            // that is kept.
            pw = (pw - y * y) * pc + y * y;
            sum += pw;
        }
        // About 500 samples of voice before the steering starts, as long to stop.
        active_ = sum > 1e-6f ? std::min(active_ + 0.001f, 1.0f) : std::max(active_ - 0.001f, 0.0f);
        float l = left[n], r = right[n];
        for (int i = 0; i < bandCount; ++i) {
            l = eqL_[std::size_t(i)].run(l);
            r = eqR_[std::size_t(i)].run(r);
        }
        left[n] = l * og;
        right[n] = r * og;
        // The first update after 256 samples, later ones every 255.
        if (++counter_ >= 256) {
            counter_ = 0;
            // Runs after the sample has been written, so new gains take effect from the next
            // sample on.
            update();
            counter_ = 1;
        }
    }
}

// Render thread: one steering step of every band.
void SmartVocalEQKernel::update()
{
    const double sr = sampleRate();
    // The clamp keeps the row index inside the table whatever the parameter holds.
    const auto& T = targets[std::size_t(std::clamp(int(std::round(p(prof))), 0, 5))];
    const float a = p(amt) / 100;
    const int s = int(std::round(p(speed)));
    const double tau = s <= 0 ? 3.0 : (s == 1 ? 1.0 : 0.3); // seconds
    const float t = p(tilt);
    // The share of the remaining distance left after one step. At 48 kHz and Medium it is
    // exp(−0.00533) = 0.9947, so a step closes about half a percent.
    const float E = float(std::exp(-256 / sr / tau));
    for (int i = 0; i < bandCount; ++i)
        lv_[std::size_t(i)] = 10 * std::log10(power_[std::size_t(i)] + 1e-12f);
    // Removing both means makes the comparison independent of how loud the singer is; only the
    // balance between bands remains.
    const float mT = std::accumulate(T.begin(), T.end(), 0.0f) / bandCount;
    const float mL = std::accumulate(lv_.begin(), lv_.end(), 0.0f) / bandCount;
    for (int i = 0; i < bandCount; ++i) {
        const std::size_t b = std::size_t(i);
        const float old = g6_[b];
        float desired = old; // held while the voice is absent
        if (active_ > 0.5f) {
            // Target shape minus measured shape, each about its own mean, plus a tilt from −t at
            // the lowest band to +t at the highest.
            desired = clampf(((float(i) - 2.5f) * t / 2.5f + (T[b] - mT) - (lv_[b] - mL)) * a, -8, 8);
        }
        // While the voice is absent desired equals old, so the gain stays exactly where it was.
        const float g = desired + (old - desired) * E;
        g6_[b] = g;
        eqL_[b].set(BQ::Kind::peak, freqs[b], 0.9, g, sr);
        // Both channels share one set of gains, so the steering does not shift the stereo image.
        eqR_[b].copyCoefficients(eqL_[b]);
    }
}

} // namespace tx
