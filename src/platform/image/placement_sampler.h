// Inside the image layer: the placing pass for a picture of 8-bit BGRA bytes that a transform only
// scales, mirrors and moves, with or without a quarter turn (a video frame fitted into the frame,
// letterboxed, a phone's picture stood upright, a 4K frame drawn in a 1080p one). Each output
// column then reads the picture along one of its axes and each output row along the other, so the
// picture is resampled separably, straight from its bytes into a tile of working values, in one
// pass: the rows a tile needs are mixed into a line of values (across the picture's columns when it
// is turned), and each output pixel mixes a few entries of that line.
//
// Enlarging (and keeping the size) weighs the two nearest pixels of each axis, as bilinear sampling
// does. Reducing weighs every pixel under a tent as wide as two output pixels, in source pixels, so
// that a picture drawn at half its size or less keeps its detail without aliasing; flat areas stay
// exactly flat. Pixels beyond the picture are transparent or, for a clamped picture, repeat its
// edges.
#pragma once

#include "platform/image/affine_transform.h"
#include "platform/image/image_node.h"

#include <memory>

namespace tx {

class BgraNode;
struct YuvSource;

// Whether an inverse map (output positions to source positions) places a picture: it scales each
// axis by a non-zero factor and moves it, with or without a swap of the axes.
bool isPlacement(const AffineTransform& inverse);

// The pixels of out from picture placed by `inverse` (output to source positions, working space),
// the picture repeating its edges without end when `clamped`.
void placeBytes(const BgraNode& picture, bool clamped, const AffineTransform& inverse, const TileView& out);

// The same from a window of working values, transparent beyond it.
void placeFloats(const TileView& in, const AffineTransform& inverse, const TileView& out);

// How far beyond an output rectangle's inverse-mapped area (in source pixels, on each side) the
// placing pass reads when the map reduces by `scale` (source pixels per output pixel) on an axis.
int placementReach(double scale);

// A decoded picture's 4:2:0 samples (yuv420_rows.h) placed as placeBytes places its bytes, read
// straight from the samples over output columns [x, x + n), for a map that scales and moves without
// a turn and reduces by at most kMostReduction on each axis. Each row of the picture that is read is
// converted and resampled across once, into a few rows a reader keeps for the output rows after it,
// and each output row mixes those down: a picture enlarged into the frame (an older camera's 720p)
// has each of its rows converted and resampled once, with no bytes made.
class PlacedSamples {
public:
    static constexpr double kMostReduction = 4;
    // The most rows of the picture an output row mixes.
    static constexpr int kMostRows = 12;
    // Whether such a map places a picture so.
    static bool reads(const AffineTransform& inverse);

    PlacedSamples(const YuvSource& picture, bool clamped, const AffineTransform& inverse, int x, int n);
    ~PlacedSamples();
    PlacedSamples(const PlacedSamples&) = delete;
    PlacedSamples& operator=(const PlacedSamples&) = delete;

    // One thread's reader, which keeps the last few rows of the picture it resampled.
    class Rows {
    public:
        explicit Rows(const PlacedSamples& placed);
        ~Rows();
        Rows(const Rows&) = delete;
        Rows& operator=(const Rows&) = delete;
        // Readies output row y: the rows of the picture it mixes, resampled across. Rows one
        // after another (either way) reuse those they share.
        void select(int y);
        // The selected row's m pixels from pixel x0 of the placing on (0: its first column) as
        // working values, into planes of r, g, b and a.
        void mix(float* const c[4], int x0, int m) const;

    private:
        struct State;
        std::unique_ptr<State> s_;
    };

private:
    struct Plan;
    std::unique_ptr<const Plan> plan_;
};

// Whether a forward map turns a picture's pixel grid onto a pixel grid: a quarter turn or a mirror
// (or none) with a move by whole pixels. Such a map only reorders the picture's pixels.
bool keepsPixelGrid(const AffineTransform& forward);

} // namespace tx
