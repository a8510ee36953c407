// Synthetic stereo impulse responses of seven spaces, energy normalisation and the display
// envelope of an impulse. Pure functions; they allocate, so they run off the render thread (the
// convolution reverb's builder queue).
#pragma once

#include <QStringList>
#include <utility>
#include <vector>

namespace tx::IRGen {

// The values of "Space": seven synthetic spaces, then "Custom IR".
const QStringList& rooms();

// Left and right impulse of space `room` (0 … 6; other values use the nearest row but keep their
// own noise seed) with its decay time scaled by decayScale (1 = 100 %), at sr Hz. At most 4 s
// long, at least 64 samples; normalised. The same arguments always give the same impulse.
std::pair<std::vector<float>, std::vector<float>> make(int room, float decayScale, double sr);

// Scales both channels by one factor so that the mean energy per channel is 1; near-silent
// input is left unchanged.
void normalize(std::vector<float>& left, std::vector<float>& right);

// `points` values in [0, 1]: the square root of each segment's peak magnitude over both
// channels, relative to the largest. Empty for empty impulses.
std::vector<float> envelope(
    const std::vector<float>& left, const std::vector<float>& right, int points = 120);

} // namespace tx::IRGen
