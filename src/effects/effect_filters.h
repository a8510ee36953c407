// The two helpers every catalogue engine is written with, and the dissolve the mixes use.
#pragma once

#include "platform/image/filter_params.h"
#include "platform/image/image.h"

#include <string_view>

namespace tx {

// The named image-layer filter applied to input with these inputs set ("inputImage" is input, for a
// filter that takes one; a generator ignores it). A filter without output gives the input back
// unchanged. A name the layer lacks, or an input key its row of the filter table lacks, is a fault
// of the engine that wrote it (filter_table.h): strict mode (below) throws std::invalid_argument
// naming it, debug builds stop on it, and a release build logs it once and goes on: the input
// comes back unchanged so a frame still renders, and an unknown key is not read.
Image f(std::string_view name, const Image& input, const FilterParams& params = {});
// Whether the image layer has the named filter; a missing one is handled as f() says.
bool knownFilter(std::string_view name);
// Strict mode for f() and tf() (the image layer's setStrictFilters): the effect tests turn it on,
// so that every engine they run shows a misspelt filter name or input key where it is used. Off by
// default; process-wide.
void setStrictFilterNames(bool on);

struct Rgb {
    double r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

// Hue in degrees, saturation and value 0…1 → red, green, blue 0…1 by the six-sector rule; hues of
// 360 and above (and below 0) fall in the last sector, so 360 is red.
Rgb hsv(double hue, double saturation, double value);

// The input dissolved toward effect by x ("CIDissolveTransition"): 0 gives the input, 1 the effect.
Image dissolve(const Image& input, const Image& effect, double x);

// The noise frame for seed q: the random generator's unbounded picture moved by
// (fmod(9301·q, 2000), fmod(4927·q, 2000)) and cropped to the frame (0, 0, W, H). The same seed
// gives the same frame. Null when the image layer has no random generator.
Image noiseFrame(double q, double width, double height);
// The same frame of another unbounded noise picture (a greyed random picture, say).
Image noiseFrame(const Image& random, double q, double width, double height);

// An opaque colour from hsv().
ImageColor opaque(const Rgb& c);

} // namespace tx
