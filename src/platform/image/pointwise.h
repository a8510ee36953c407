// Inside the image layer: helpers that build per-pixel nodes from small pixel functions.
#pragma once

#include "platform/image/backdrop_node.h"
#include "platform/image/image.h"
#include "platform/image/image_node.h"

namespace tx {

// A colour filter: f gets each pixel's unpremultiplied colour (rgb divided by alpha when alpha > 0)
// and alpha in c[0…3], changes it in place; the result is premultiplied again. Keeps the extent.
template <class F> Image mapUnpremultiplied(const Image& in, F f)
{
    return Image(std::make_shared<PointNode>(in.extent(), std::vector<NodePtr> {in.node()},
        [f](const float* const* rows, float* o, int n, int, int) {
            const float* s = rows[0];
            for (int i = 0; i < n * 4; i += 4) {
                const float a = s[i + 3];
                const float k = a > 0 ? 1.0f / a : 1.0f;
                float c[4] = {s[i] * k, s[i + 1] * k, s[i + 2] * k, a};
                f(c);
                o[i] = c[0] * c[3];
                o[i + 1] = c[1] * c[3];
                o[i + 2] = c[2] * c[3];
                o[i + 3] = c[3];
            }
        }));
}

// A two-image operation on premultiplied pixels: f(s, d, o) with s from `top`, d from `below`.
template <class F>
Image combinePremultiplied(const Image& top, const Image& below, const ImageRect& extent, F f)
{
    return Image(std::make_shared<PointNode>(extent, std::vector<NodePtr> {top.node(), below.node()},
        [f](const float* const* rows, float* o, int n, int, int) {
            const float* s = rows[0];
            const float* d = rows[1];
            for (int i = 0; i < n * 4; i += 4)
                f(s + i, d + i, o + i);
        }));
}

// A layer drawn onto the picture beneath it: f(s, d, o) as above, called with o == d (f must read
// every value of d it needs before writing o). f must leave d unchanged where s is all zeros
// (a transparent layer); such pixels, and everything outside the layer's extent, are skipped.
template <class F> Image drawOverBackdrop(const Image& top, const Image& below, F f)
{
    return Image(std::make_shared<BackdropNode>(top, below, [f](const float* s, float* d, int n) {
        for (int i = 0; i < n * 4; i += 4) {
            if (s[i] == 0 && s[i + 1] == 0 && s[i + 2] == 0 && s[i + 3] == 0)
                continue;
            f(s + i, d + i, d + i);
        }
    }));
}

} // namespace tx
