// Inside the image layer: one premultiplied RGBA pixel as a four-float vector, for loops the
// compiler would not vectorise by itself (recursions along a row, scattered weights).
#pragma once

#include <cstring>

namespace tx {

using Pixel4 = float __attribute__((vector_size(16)));
// Lane-wise comparisons of two Pixel4s: all bits set where true.
using Pixel4Mask = int __attribute__((vector_size(16)));

inline Pixel4 loadPixel(const float* p)
{
    Pixel4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline void storePixel(float* p, Pixel4 v)
{
    std::memcpy(p, &v, sizeof v);
}
inline Pixel4 splatPixel(float f)
{
    return Pixel4 {f, f, f, f};
}

} // namespace tx
