/*
 * Builds stereo impulses from decaying noise that grows darker with time, plus scattered early
 * reflections. make() picks a table row, sets the length and the seeds, calls channel() once per
 * side and hands the pair to normalize(). envelope() stands apart from that path and reduces an
 * impulse to a few points for display. The noise state is local to each channel() call, which
 * makes the results repeatable.
 */
#include "audio/kernels/ir_gen.h"

#include "audio/kernels/bq.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace tx::IRGen {

namespace {

struct Row {
    double decay; // s: the tail falls by 60 dB in this time at Decay 100 %
    double onset; // s of silence before the tail
    int reflections;
    double spread; // s: the window the early reflections fall in
    double dampFrom, dampTo; // Hz: the damping low-pass glides between these over the decay
};

// The rows follow the order of rooms(), whose last name, Custom IR, has no row.
constexpr std::array<Row, 7> table {{
    {0.45, 0.008, 12, 0.03, 12000, 3000}, // Studio Room
    {0.25, 0.003, 8, 0.012, 9000, 2500}, // Vocal Booth
    {1.8, 0.0005, 0, 0, 16000, 6000}, // Plate
    {2.4, 0.02, 18, 0.09, 10000, 2000}, // Concert Hall
    {4.2, 0.035, 22, 0.14, 8000, 1500}, // Cathedral
    {1.2, 0.01, 14, 0.05, 11000, 3000}, // Chamber
    {1.6, 0.002, 0, 0, 7000, 2500}, // Spring
}};

// Index of the Spring row in the table; it has to follow that row if the order changes.
constexpr int springRoom = 6;

// Linear congruential noise, uniform in [−1, 1).
struct Lcg {
    std::uint32_t w;
    float next()
    {
        // Unsigned overflow wraps by definition, so the sequence is the same on every platform.
        // The upper 24 bits fit a float exactly.
        w = w * 1664525u + 1013904223u;
        return float(w >> 8) * (1.0f / 16777216.0f) * 2 - 1;
    }
};

std::vector<float> channel(int room, const Row& row, double decay, int n, double sr, std::uint32_t seed)
{
    constexpr double twoPi = 2 * std::numbers::pi;
    std::vector<float> out(std::size_t(n), 0.0f);
    Lcg g {seed};
    float a = 0;
    float sum = 0;
    const double fadeIn = 1.5 * row.onset + 0.002;
    for (int i = 0; i < n; ++i) {
        const double t = i / sr;
        if (i % 64 == 0) {
            // The glide is geometric: halfway through the decay, Plate is at √(16000 × 6000),
            // about 9800 Hz. The 0.05 s floor matters for short tails such as Vocal Booth at 10 %,
            // which is 0.025 s.
            const double f = row.dampFrom
                * std::pow(row.dampTo / row.dampFrom, std::min(1.0, t / std::max(0.05, decay)));
            a = float(std::exp(-twoPi * f / sr));
        }
        // 6.9078 is ln 1000, so the gain reaches 0.001, or −60 dB, at t = decay.
        double c = std::exp(t * -6.9078 / decay);
        if (row.onset > t) {
            c = 0;
        } else if (row.onset + fadeIn > t) {
            // A smoothstep with zero slope at both ends, so the tail starts without a click.
            const double x = (t - row.onset) / fadeIn;
            c *= x * x * (3 - 2 * x);
        }
        if (room == springRoom)
            c *= 0.6 + 0.4 * std::cos(twoPi * t / 0.031); // the spring's 31 ms flutter
        const float u = g.next();
        sum = sum * a + float(c) * u * (1 - a);
        out[std::size_t(i)] = sum;
    }
    if (room == springRoom) {
        BQ colour;
        colour.set(BQ::Kind::bandpass, 2400, 3, 0, sr);
        for (float& x : out)
            x = 1.4f * colour.run(x) + 0.6f * x;
    }
    // Reflections are added after the damping and the spring colouring, as single unfiltered
    // samples. Their level falls with j, starting at 0.225, and does not depend on their random
    // position.
    for (int j = 0; j < row.reflections; ++j) {
        const float u = g.next();
        // Maps the draw to a time from 1 ms to spread + 1 ms; in Concert Hall a draw of 0 gives 46
        // ms.
        const int at = int(((u * 0.5 + 0.5) * row.spread + 0.001) * sr);
        if (at < n) {
            const float sign = g.next();
            const float level = 0.25f * float(0.9 * (1 - 0.7 * j / row.reflections));
            out[std::size_t(at)] += sign > 0 ? level : -level;
        }
    }
    return out;
}

} // namespace

const QStringList& rooms()
{
    static const QStringList names {QStringLiteral("Studio Room"), QStringLiteral("Vocal Booth"),
        QStringLiteral("Plate"), QStringLiteral("Concert Hall"), QStringLiteral("Cathedral"),
        QStringLiteral("Chamber"), QStringLiteral("Spring"), QStringLiteral("Custom IR")};
    return names;
}

std::pair<std::vector<float>, std::vector<float>> make(int room, float decayScale, double sr)
{
    const Row& row = table[std::size_t(std::clamp(room, 0, int(table.size()) - 1))];
    const double decay = double(std::max(0.1f, decayScale)) * row.decay;
    // The cap applies to Cathedral at 100 %, where 1.15 × 4.2 s alone is already 4.83 s.
    const double seconds = std::min(4.0, 1.15 * decay + row.onset + row.spread);
    const int n = std::max(64, int(seconds * sr));
    const auto seed = std::uint32_t(room * 977 + 24301);
    std::vector<float> left = channel(room, row, decay, n, sr, seed);
    // A different seed gives the right side its own noise and reflections, which makes the impulse
    // stereo.
    std::vector<float> right = channel(room, row, decay, n, sr, seed + 7919);
    normalize(left, right);
    return {std::move(left), std::move(right)};
}

void normalize(std::vector<float>& left, std::vector<float>& right)
{
    double e = 0;
    for (const auto* c : {&left, &right})
        for (float x : *c)
            e += double(x * x);
    e /= 2;
    // The negated test also turns away NaN energy.
    if (!(e > 1e-12))
        return;
    // One gain for both sides keeps their balance: energies 6 and 2 average 4, so the gain is 0.5
    // and they become 1.5 and 0.5.
    const auto g = float(1 / std::sqrt(e));
    for (auto* c : {&left, &right})
        for (float& x : *c)
            x *= g;
}

std::vector<float> envelope(const std::vector<float>& left, const std::vector<float>& right, int points)
{
    const std::size_t m = std::max(left.size(), right.size());
    if (m == 0 || points <= 0)
        return {};
    const std::size_t step = m < std::size_t(points) ? 1 : m / std::size_t(points);
    std::vector<float> out(std::size_t(points), 0.0f);
    float largest = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        // With fewer samples than points, later entries get an empty range and stay 0: 64 samples
        // and 120 points fill only the first 64.
        const std::size_t from = i * step;
        const std::size_t to = std::min(from + step, m);
        float peak = 0;
        for (std::size_t j = from; j < to; ++j) {
            if (j < left.size())
                peak = std::max(peak, std::abs(left[j]));
            if (j < right.size())
                peak = std::max(peak, std::abs(right[j]));
        }
        out[i] = peak;
        largest = std::max(largest, peak);
    }
    // The square root lifts quiet parts, so a peak at 0.01 of the largest shows as 0.1. Silence
    // stays all zeros and avoids a division by zero.
    if (largest > 0)
        for (float& p : out)
            p = std::sqrt(p / largest);
    return out;
}

} // namespace tx::IRGen
