// Inside the effects' own kernels: what the kernel files share, the test switch that hides every
// kernel and the small arithmetic of their pixels.
#pragma once

#include "effects/colour3.h"
#include "platform/image/image_vector.h"
#include "platform/image/pixel.h"

#include <cmath>
#include <cstddef>
#include <span>

namespace tx::kernel_support {

// Whether K::setAbsentForTesting has hidden the kernels.
bool kernelsAbsent();

// The kernel, or null while the kernels are hidden.
template <class T> const T* present(const T& k)
{
    return kernelsAbsent() ? nullptr : &k;
}

inline float dot(C3 a, C3 b)
{
    return a.r * b.r + a.g * b.g + a.b * b.b;
}

// Channel c of argument i, 0 when the kernel was given fewer.
inline float arg(std::span<const ImageVector> a, std::size_t i, std::size_t c = 0)
{
    return i < a.size() ? float(a[i].at(c)) : 0.0f;
}

inline C3 rgb(const Pixel& s)
{
    return {s.r, s.g, s.b};
}

inline float fract(float v)
{
    return v - std::floor(v);
}

} // namespace tx::kernel_support
