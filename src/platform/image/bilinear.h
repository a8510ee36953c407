// Inside the image layer: bilinear sampling of a window of working pixels. A sample at a
// working-space point weighs the four pixels whose centres surround it; pixels outside the
// window count as transparent. Where every pixel that weighs is opaque the sample is exactly
// opaque (the weights need not add up to exactly 1), so that the layers beneath an opaque picture
// can be skipped.
#pragma once

#include "platform/image/image_node.h"
#include "platform/image/pixel.h"

#include <algorithm>
#include <cmath>

namespace tx {

// The four pixels from (ix, iy) to (ix + 1, iy + 1), all inside the window, weighed by the
// sample's fractions.
inline void blendInterior(const TileView& v, int ix, int iy, float tx, float ty, float* o)
{
    const float* p0 = v.at(ix, iy);
    const float* p1 = p0 + v.stride;
    const float w00 = (1 - tx) * (1 - ty), w10 = tx * (1 - ty), w01 = (1 - tx) * ty, w11 = tx * ty;
    for (int c = 0; c < 4; ++c)
        o[c] = p0[c] * w00 + p0[4 + c] * w10 + p1[c] * w01 + p1[4 + c] * w11;
    if (p0[3] == 1.0f && p0[7] == 1.0f && p1[3] == 1.0f && p1[7] == 1.0f)
        o[3] = 1.0f;
}

inline void sampleBilinear(const TileView& v, double sx, double sy, float* o)
{
    const double fx = sx - 0.5, fy = sy - 0.5;
    const double flx = std::floor(fx), fly = std::floor(fy);
    const int ix = int(flx), iy = int(fly);
    const float tx = float(fx - flx), ty = float(fy - fly);
    const PixelRect& r = v.rect;
    o[0] = o[1] = o[2] = o[3] = 0;
    if (ix >= r.x && ix + 1 < r.maxX() && iy >= r.y && iy + 1 < r.maxY()) {
        blendInterior(v, ix, iy, tx, ty, o);
        return;
    }
    const int xs[2] = {ix, ix + 1}, ys[2] = {iy, iy + 1};
    const float wx[2] = {1 - tx, tx}, wy[2] = {1 - ty, ty};
    bool opaque = true; // every tap that weighs is inside and opaque
    for (int j = 0; j < 2; ++j) {
        if (wy[j] == 0)
            continue;
        if (ys[j] < r.y || ys[j] >= r.maxY()) {
            opaque = false;
            continue;
        }
        for (int i = 0; i < 2; ++i) {
            if (wx[i] == 0)
                continue;
            if (xs[i] < r.x || xs[i] >= r.maxX()) {
                opaque = false;
                continue;
            }
            const float* p = v.at(xs[i], ys[j]);
            const float w = wx[i] * wy[j];
            for (int c = 0; c < 4; ++c)
                o[c] += p[c] * w;
            opaque = opaque && p[3] == 1.0f;
        }
    }
    if (opaque)
        o[3] = 1.0f;
}

// The same from a window of a picture that repeats its edge pixels without end (a clamped image),
// within reach (the pixels the window stands for): taps inside reach but outside the window read
// the window's nearest pixel, taps outside reach count as transparent.
inline void sampleBilinearEdges(const TileView& v, const PixelRect& reach, double sx, double sy, float* o)
{
    const PixelRect& r = v.rect;
    o[0] = o[1] = o[2] = o[3] = 0;
    const double fx = sx - 0.5, fy = sy - 0.5;
    // Also false for positions that are not numbers; within, any position converts to int safely.
    if (r.isEmpty()
        || !(fx >= reach.x - 1.0 && fx < reach.maxX() && fy >= reach.y - 1.0 && fy < reach.maxY()))
        return;
    const double flx = std::floor(fx), fly = std::floor(fy);
    const int ix = int(flx), iy = int(fly);
    const int xs[2] = {ix, ix + 1}, ys[2] = {iy, iy + 1};
    const float tx = float(fx - flx), ty = float(fy - fly);
    if (ix >= r.x && ix + 1 < r.maxX() && iy >= r.y && iy + 1 < r.maxY() && ix >= reach.x
        && ix + 1 < reach.maxX() && iy >= reach.y && iy + 1 < reach.maxY()) {
        blendInterior(v, ix, iy, tx, ty, o);
        return;
    }
    const float wx[2] = {1 - tx, tx}, wy[2] = {1 - ty, ty};
    bool opaque = true; // every tap that weighs is within reach and opaque
    for (int j = 0; j < 2; ++j) {
        if (wy[j] == 0)
            continue;
        if (ys[j] < reach.y || ys[j] >= reach.maxY()) {
            opaque = false;
            continue;
        }
        const int y = std::clamp(ys[j], r.y, r.maxY() - 1);
        for (int i = 0; i < 2; ++i) {
            if (wx[i] == 0)
                continue;
            if (xs[i] < reach.x || xs[i] >= reach.maxX()) {
                opaque = false;
                continue;
            }
            const float* p = v.at(std::clamp(xs[i], r.x, r.maxX() - 1), y);
            const float w = wx[i] * wy[j];
            for (int c = 0; c < 4; ++c)
                o[c] += p[c] * w;
            opaque = opaque && p[3] == 1.0f;
        }
    }
    if (opaque)
        o[3] = 1.0f;
}

inline Pixel sampleBilinear(const TileView& v, double sx, double sy)
{
    float o[4];
    sampleBilinear(v, sx, sy, o);
    return {o[0], o[1], o[2], o[3]};
}

} // namespace tx
