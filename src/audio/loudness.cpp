#include "audio/loudness.h"

#include "audio/biquad.h"
#include "audio/decibels.h"
#include "platform/media/asset.h"
#include "platform/media/asset_reader.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <vector>

namespace tx {

namespace {
constexpr double rate = 48000;
constexpr std::size_t blockFrames = 19200; // 400 ms
constexpr std::size_t stepFrames = 4800; // 100 ms: blocks overlap by 75 %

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

struct Loudness::Meter::Impl {
    Biquad shelf {2};
    Biquad highpass {2};
    std::deque<double> window; // frame energies of the current block
    std::vector<double> blocks; // block powers
    float peak = 0;

    Impl()
    {
        shelf.set(Biquad::Kind::highShelf, 1681, 0.707, 4, rate);
        highpass.set(Biquad::Kind::highpass, 38, 0.5, 0, rate);
    }
};

Loudness::Meter::Meter()
    : d(std::make_unique<Impl>())
{
}

Loudness::Meter::~Meter() = default;

void Loudness::Meter::add(const float* left, const float* right, int frames)
{
    for (int i = 0; i < frames; ++i) {
        const float L = left[i], R = right[i];
        const float kL = d->highpass.tick(d->shelf.tick(L, 0), 0);
        const float kR = d->highpass.tick(d->shelf.tick(R, 1), 1);
        d->window.push_back(double(kL * kL + kR * kR));
        d->peak = std::max({d->peak, std::abs(L), std::abs(R)});
        if (d->window.size() == blockFrames) {
            double sum = 0;
            for (double e : d->window)
                sum += e;
            d->blocks.push_back(sum / double(blockFrames));
            d->window.erase(d->window.begin(), d->window.begin() + std::ptrdiff_t(stepFrames));
        }
    }
}

std::optional<Loudness::Result> Loudness::Meter::result() const
{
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
    if (!reader.addAudioOutput(tracks[0].trackID, rate, 2))
        return std::nullopt;
    reader.setTimeRange(
        TimeRange {MediaTime::fromSeconds(start, 600), MediaTime::fromSeconds(duration, 600)});
    if (!reader.startReading())
        return std::nullopt;
    Meter meter;
    while (auto sample = reader.copyNextAudioSample()) {
        if (sample->frames() == 0 || sample->channels.size() < 2)
            break;
        meter.add(sample->channels[0].data(), sample->channels[1].data(), sample->frames());
    }
    return meter.result();
}

} // namespace tx
