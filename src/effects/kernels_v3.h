// The AVX2 (x86-64-v3) builds of the effect kernels' row loops that the compiler keeps scalar: four
// interleaved channels, alpha treated unlike colour. Each gives the values of its plain loop beside
// the kernel, to float rounding. Call one only when hasX86_64V3().
#pragma once

#if defined(__x86_64__)
#include "effects/colour3.h"
#include "platform/image/colour_chain.h"

namespace tx::v3 {

// n pixels of s with colour times m into o, alpha kept.
void scanlineRow(const float* s, float* o, int n, float m);

// n pixels of noise with its colour times k added onto l with its colour times m: colour summed,
// alpha joined as in an addition.
void addNoiseRow(const float* noise, const float* l, float* o, int n, float k, float m);

// n pixels of red from `ahead`, green and alpha from `at` and blue from `behind` into o.
void splitChannelsRow(const float* ahead, const float* at, const float* behind, float* o, int n);

// n pixels of the chroma bleed of one row: pixel i takes its own brightness from c[i] and the
// colour of the mean of two samples to its left, each a linear mix of the pixels at offsets
// tapNear and tapNear + 1 (weight tNear on the second) and alike for the far one. c must hold
// every pixel those offsets reach.
void chromaBleedRow(const float* c, int tapNear, float tNear, int tapFar, float tFar, float* o, int n);

// The selective colour of the first pixels of a block, eight at a time: each pixel mixed from its
// Rec. 709 grey toward its colour by how near its hue lies to `hue` (full within `width` degrees,
// none from 25 more on). Returns how many pixels it did (a multiple of eight); the rest are left.
int selectiveBlock(float hue, float width, ColourPlanes& p, int m);

// The split tone of the first pixels of a block, eight at a time: each colour moved by (shadow +
// rise · s − ½) · amount · alpha, s the smooth step of its Rec. 709 brightness plus balance, and
// clamped to 0 … alpha. Returns how many pixels it did (a multiple of eight); the rest are left.
int splitToneBlock(const C3& shadow, const C3& rise, float amount, float balance, ColourPlanes& p, int m);

} // namespace tx::v3
#endif
