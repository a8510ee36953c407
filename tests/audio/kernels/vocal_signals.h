// Signals and helpers shared by the vocal kernel tests: seeded white noise at 48 kHz and a cast
// to the kernel under test.
#pragma once

#include "audio/fx_kernel.h"
#include "audio/kernels/noise.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace tx::test {

inline constexpr double vocalRate = 48000;

inline std::vector<float> noise(double seconds, float amplitude, std::uint32_t seed = 22222)
{
    Noise n;
    n.s = seed;
    std::vector<float> out(std::size_t(vocalRate * seconds));
    for (float& v : out)
        v = n.next() * amplitude;
    return out;
}

template <class K> K& as(std::unique_ptr<FXKernel>& k)
{
    return static_cast<K&>(*k);
}

} // namespace tx::test
