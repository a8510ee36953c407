// Finding talking in a file's sound and turning talking stretches into a ducked volume line for
// one music clip. Pure functions: the detector runs on a background thread, the envelope maker on
// the main thread with a copy of the clip. Regions are (start, end) pairs in seconds.
#pragma once

#include "model/keyframed.h"

#include <QString>
#include <optional>
#include <utility>
#include <vector>

namespace tx {

struct Clip;

namespace Ducker {

using Region = std::pair<double, double>;
using Regions = std::vector<Region>;

struct Settings {
    double amountDB = -12; // depth of the duck (negative)
    double rampDown = 0.3; // seconds of fade down, ending where talking starts
    double rampUp = 0.6; // seconds of fade back up, starting where talking ends
    double mergeGap = 0.8; // shorter pauses keep the music down
    double thresholdDB = -40; // sound above this counts as talking (the detector may raise it)

    friend bool operator==(const Settings&, const Settings&) = default;
};

struct Detection {
    Regions regions; // seconds of the file, not of `start`
    double noiseDB = -120;
    double thresholdDB = -40;
};

constexpr double analysisRate = 16000;
constexpr int window = 800; // samples, 0.05 s
constexpr double windowSeconds = 0.05;
constexpr double noiseMargin = 10;
constexpr double detectorGap = 0.3;
constexpr double shortestRegion = 0.15;
constexpr double unmeasuredNoise = -120;

// Talking in [start, start + duration) of the file; never fails (no sound: no regions).
Detection detect(const QString& path, double start, double duration, double thresholdDB);
// The same on mono samples at 16 kHz that begin at `start` seconds of the file.
Detection detectSamples(std::vector<float> samples, double start, double thresholdDB);
// Sorted by start (stable); a region less than `gap` after the previous one joins it.
Regions merge(Regions regions, double gap);
// The gain at t: 1 away from talking, floor inside it, straight ramps between; the lowest wins.
double factor(double t, const Regions& regions, double floor, double down, double up);
// The clip's new volume under the talking (timeline seconds); none when no region comes near it.
std::optional<Keyframed> ducked(const Clip& clip, const Regions& regions, const Settings& settings);

} // namespace Ducker

} // namespace tx
