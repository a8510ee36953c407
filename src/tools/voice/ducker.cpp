/*
 * Finds talking by loudness and turns it into volume keys. Detection filters the samples, measures
 * them in short windows, and makes regions of the runs that stand out from the file's own
 * background noise. The envelope side takes regions in timeline seconds, shifts them to the clip's
 * own time and multiplies the clip's existing volume by the duck's gain. Both sides use the same
 * merge, each with its own gap.
 */
#include "tools/voice/ducker.h"

#include "audio/analysis.h"
#include "audio/biquad.h"
#include "audio/decibels.h"
#include "model/clip.h"
#include "platform/sys/same_instant.h"

#include <algorithm>
#include <cmath>

namespace tx::Ducker {

Detection detect(const QString& path, double start, double duration, double thresholdDB)
{
    return detectSamples(Analysis::samples(path, start, duration, analysisRate), start, thresholdDB);
}

Detection detectSamples(std::vector<float> samples, double start, double thresholdDB)
{
    Detection none {{}, unmeasuredNoise, thresholdDB};
    // Less than one window gives nothing to measure, and the noise lookup below needs at least one
    // level.
    if (samples.size() < std::size_t(window))
        return none;
    Biquad high(1);
    Biquad low(1);
    // Keeps roughly 150 to 4000 Hz, where speech is strong, so rumble and hiss weigh less in the
    // levels.
    high.set(Biquad::Kind::highpass, 150, 0.7, 0, analysisRate);
    low.set(Biquad::Kind::lowpass, 4000, 0.7, 0, analysisRate);
    for (float& s : samples)
        s = low.tick(high.tick(s, 0), 0);

    // A last part shorter than a window is ignored: 16,500 samples give 20 windows and leave 500
    // out.
    const std::size_t n = samples.size() / std::size_t(window);
    std::vector<double> levels(n);
    for (std::size_t k = 0; k < n; ++k) {
        double sum = 0;
        for (std::size_t i = k * window; i < (k + 1) * window; ++i)
            sum += double(samples[i]) * double(samples[i]);
        levels[k] = gainToDB(float(std::sqrt(sum / window)));
    }
    std::vector<double> sorted = levels;
    std::sort(sorted.begin(), sorted.end());
    // The level a tenth of the way up from the quietest stands for the background. With noise at
    // -35 dB a setting of -40 is raised to -25; with noise at -60 it stays at -40.
    const double noise = sorted[n / 10];
    const double threshold = std::max(thresholdDB, noise + noiseMargin);

    Regions runs;
    std::optional<std::size_t> runStart;
    for (std::size_t k = 0; k < n; ++k) {
        const bool loud = levels[k] > threshold;
        if (loud && !runStart)
            runStart = k;
        if (!loud && runStart) {
            // Window k is the first quiet one, so its start ends the run. With start 10, loud
            // windows 4 to 9 give 10.2 to 10.5 s.
            runs.push_back({start + double(*runStart) * windowSeconds, start + double(k) * windowSeconds});
            runStart.reset();
        }
    }
    if (runStart)
        runs.push_back({start + double(*runStart) * windowSeconds, start + double(n) * windowSeconds});

    // Joining comes before the length test, so two bursts of 0.1 s with 0.1 s between them survive
    // as one region of 0.3 s.
    Regions kept;
    for (const Region& r : merge(runs, detectorGap))
        if (r.second - r.first >= shortestRegion)
            kept.push_back(r);
    return {kept, noise, threshold};
}

Regions merge(Regions regions, double gap)
{
    std::stable_sort(
        regions.begin(), regions.end(), [](const Region& a, const Region& b) { return a.first < b.first; });
    Regions out;
    for (const Region& r : regions) {
        if (!out.empty() && r.first - out.back().second < gap)
            out.back().second = std::max(out.back().second, r.second);
        else
            out.push_back(r);
    }
    return out;
}

double factor(double t, const Regions& regions, double floor, double down, double up)
{
    const double depth = 1 - floor;
    // Keeps the divisions below away from zero; with a ramp of 0 its branch is never entered and
    // the gain steps.
    const double downD = std::max(down, 0.001);
    const double upD = std::max(up, 0.001);
    double result = 1;
    for (const auto& [s, e] : regions) {
        if (s <= t && t <= e)
            return floor;
        if (s - down < t && t < s) {
            // With floor 0.25, a down ramp of 0.3 and talking from 10 s, the gain at 9.9 s is 1 -
            // 0.2 × 0.75 / 0.3 = 0.5.
            const double c = 1 - (t - (s - down)) * depth / downD;
            if (c < result)
                result = c;
        }
        if (e < t && t < e + up) {
            const double c = floor + (t - e) * depth / upD;
            if (c < result)
                result = c;
        }
    }
    return result;
}

std::optional<Keyframed> ducked(const Clip& clip, const Regions& regions, const Settings& settings)
{
    const double floor = std::pow(10.0, settings.amountDB / 20.0);
    // A pause shorter than both ramps together would make them cross at a point that has no key,
    // so such regions are joined. The default settings give a gap of 0.9 s.
    const Regions merged = merge(regions, std::max(settings.mergeGap, settings.rampDown + settings.rampUp));
    Regions local;
    for (const auto& [s, e] : merged) {
        const Region r {s - clip.start, e - clip.start};
        if (r.second > -settings.rampUp && r.first < clip.duration + settings.rampDown)
            local.push_back(r);
    }
    if (local.empty())
        return std::nullopt;

    // Keys are needed at the clip's ends, at its existing keys to keep their shape, and at the
    // corners of each ramp.
    std::vector<double> times {0, clip.duration};
    for (const Keyframed::Key& k : clip.volume.keys)
        times.push_back(k.t);
    for (const auto& [s, e] : local) {
        times.push_back(s - settings.rampDown);
        times.push_back(s);
        times.push_back(e);
        times.push_back(e + settings.rampUp);
    }
    // Corners outside the clip can go because the keys at 0 and at the end take the gain there,
    // even in the middle of a ramp.
    std::erase_if(times, [&](double t) { return t < 0 || t > clip.duration; });
    std::sort(times.begin(), times.end());

    QList<Keyframed::Key> keys;
    for (double t : times) {
        if (!keys.isEmpty() && t - keys.back().t < kSameInstant)
            continue;
        const double v = clip.volume.at(t) * factor(t, local, floor, settings.rampDown, settings.rampUp);
        keys.append({t, std::round(v * 10000.0) / 10000.0, false});
    }

    QList<Keyframed::Key> thinned;
    // Drops a key whose neighbours both have its value. In 1, 1, 1, 0.25 the second goes, but the
    // third stays to mark where the fade begins.
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const bool inner = i > 0 && i + 1 < keys.size();
        if (inner && std::abs(keys[i].v - keys[i - 1].v) < 0.0001
            && std::abs(keys[i].v - keys[i + 1].v) < 0.0001)
            continue;
        thinned.append(keys[i]);
    }
    Keyframed out(clip.volume.value);
    out.keys = thinned;
    return out;
}

} // namespace tx::Ducker
