/*
 * Measures the integrated loudness and sample peak of audio. measure() decodes the first audio
 * track of a file and hands each buffer to a Meter, which filters the frames through the two
 * K-weighting sections, gathers their energies in a sliding window and stores one mean power per
 * full window. result() then gates those powers and turns the mean of the rest into LUFS. Filter
 * state and window carry over from one add() to the next, so pieces must arrive in playing order,
 * and each measurement needs a Meter of its own.
 */
#include "audio/loudness.h"

#include "audio/biquad.h"
#include "audio/decibels.h"
#include "platform/media/asset.h"
#include "platform/media/asset_reader.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <numbers>
#include <vector>

namespace tx {

namespace {
constexpr double decodeRate = 48000;

// The floor keeps log10 finite for digital silence: a power of 0 gives −0.691 − 120 = −120.691,
// well under the −70 gate.
double blockLoudness(double power)
{
    return -0.691 + 10 * std::log10(std::max(power, 1e-12));
}

double meanOf(const std::vector<double>& powers)
{
    double s = 0;
    for (double p : powers)
        s += p;
    return powers.empty() ? 0 : s / double(powers.size());
}
} // namespace

std::array<std::array<double, 5>, 2> Loudness::kWeighting(double sampleRate)
{
    // Analog prototypes fitted to the published 48 kHz coefficients, which they reproduce to
    // double precision; the bilinear transform maps them to any rate.
    constexpr double pi = std::numbers::pi;
    // The shelf: about +4 dB above 1.7 kHz, modelling the acoustic effect of the head.
    const double f0 = 1681.974450955533, gainDB = 3.999843853973347, q0 = 0.7071752369554196;
    // Prewarps the corner so that the bilinear transform puts it exactly at f0; at 48 kHz K is
    // about 0.1105. f0 must lie below half the sample rate, or the tangent is no longer a positive
    // finite number.
    double K = std::tan(pi * f0 / sampleRate);
    const double vh = dbToGainIn(gainDB), vb = std::pow(vh, 0.4996667741545416);
    double a0 = 1 + K / q0 + K * K;
    const std::array<double, 5> shelf {(vh + vb * K / q0 + K * K) / a0, 2 * (K * K - vh) / a0,
        (vh - vb * K / q0 + K * K) / a0, 2 * (K * K - 1) / a0, (1 - K / q0 + K * K) / a0};
    // The low cut: a second-order high-pass at 38 Hz whose numerator is left unnormalised
    // (1, −2, 1), as published.
    const double f1 = 38.13547087602444, q1 = 0.5003270373238773;
    K = std::tan(pi * f1 / sampleRate);
    a0 = 1 + K / q1 + K * K;
    const std::array<double, 5> lowCut {1, -2, 1, 2 * (K * K - 1) / a0, (1 - K / q1 + K * K) / a0};
    return {shelf, lowCut};
}

struct Loudness::Meter::Impl {
    PreciseBiquad shelf {2};
    PreciseBiquad lowCut {2};
    std::size_t blockFrames; // 400 ms
    std::size_t stepFrames; // 100 ms: blocks overlap by 75 %
    std::deque<double> window; // frame energies of the current block
    std::vector<double> blocks; // block powers
    float peak = 0;

    // At 48 kHz a block is 19200 frames and a step 4800. The minimum of 4 frames keeps the step at
    // 1 or more: with a step of 0 the window would grow past blockFrames and the equality test in
    // add() would never match again.
    explicit Impl(double sampleRate)
        : blockFrames(std::size_t(std::max(4.0, std::round(0.4 * sampleRate))))
        , stepFrames(blockFrames / 4)
    {
        const auto k = kWeighting(sampleRate);
        shelf.setCoefficients(k[0]);
        lowCut.setCoefficients(k[1]);
    }
};

Loudness::Meter::Meter(double sampleRate)
    : d(std::make_unique<Impl>(sampleRate))
{
}

Loudness::Meter::~Meter() = default;

void Loudness::Meter::add(const float* left, const float* right, int frames)
{
    for (int i = 0; i < frames; ++i) {
        const float L = left[i], R = right[i];
        const double kL = d->lowCut.tick(d->shelf.tick(L, 0), 0);
        const double kR = d->lowCut.tick(d->shelf.tick(R, 1), 1);
        // Both channels have weight 1, so a signal on both sides reads about 3 dB louder than on
        // one side alone.
        d->window.push_back(kL * kL + kR * kR);
        d->peak = std::max({d->peak, std::abs(L), std::abs(R)});
        if (d->window.size() == d->blockFrames) {
            double sum = 0;
            for (double e : d->window)
                sum += e;
            d->blocks.push_back(sum / double(d->blockFrames));
            // Three quarters of the window stay for the next block: at 48 kHz the first block ends
            // at frame 19200, and one more follows every 4800 frames.
            d->window.erase(d->window.begin(), d->window.begin() + std::ptrdiff_t(d->stepFrames));
        }
    }
}

std::optional<Loudness::Result> Loudness::Meter::result() const
{
    // A copy, so that the short block added below never enters the meter's own list and more audio
    // can still be fed afterwards. Once a full block exists, frames left in the window are not
    // counted.
    std::vector<double> blocks = d->blocks;
    if (blocks.empty()) {
        if (d->window.empty())
            return std::nullopt;
        // Shorter than one block: the one block is the mean energy of what there is.
        double sum = 0;
        for (double e : d->window)
            sum += e;
        blocks.push_back(sum / double(d->window.size()));
    }
    Result r;
    r.peakDB = gainToDB(d->peak);
    std::vector<double> kept;
    for (double p : blocks)
        if (blockLoudness(p) > -70)
            kept.push_back(p);
    if (kept.empty()) {
        r.lufs = -70;
        return r;
    }
    // The relative gate averages powers, not decibels. With equal numbers of blocks at −20 and
    // −50, the mean is about −23 and the gate −33, so the quiet half drops out and the result is
    // −20.
    const double gate = blockLoudness(meanOf(kept)) - 10;
    std::vector<double> loud;
    for (double p : kept)
        if (blockLoudness(p) > gate)
            loud.push_back(p);
    r.lufs = blockLoudness(meanOf(loud.empty() ? kept : loud));
    return r;
}

std::optional<Loudness::Result> Loudness::measure(const QString& path, double start, double duration)
{
    auto asset = Asset::make(path);
    if (!asset->load())
        return std::nullopt;
    const auto tracks = asset->tracks(MediaType::audio);
    if (tracks.empty())
        return std::nullopt;
    AssetReader reader(asset);
    if (!reader.addAudioOutput(tracks[0].trackID, decodeRate, 2))
        return std::nullopt;
    reader.setTimeRange(
        TimeRange {MediaTime::fromSeconds(start, 600), MediaTime::fromSeconds(duration, 600)});
    if (!reader.startReading())
        return std::nullopt;
    Meter meter(decodeRate);
    while (auto sample = reader.copyNextAudioSample()) {
        // Ends the reading but keeps what was measured so far; if nothing was added, result()
        // gives none.
        if (sample->frames() == 0 || sample->channels.size() < 2)
            break;
        meter.add(sample->channels[0].data(), sample->channels[1].data(), sample->frames());
    }
    return meter.result();
}

} // namespace tx
