// Signals and helpers shared by the vocal kernel tests: seeded white noise at 48 kHz and a cast
// to the kernel under test.
#pragma once

#include "audio/fx_kernel.h"
#include "signal_harness.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace tx::test {

inline constexpr double vocalRate = 48000;

inline std::vector<float> noise(double seconds, float amplitude, std::uint32_t seed = 22222)
{
    return whiteNoise(int(vocalRate * seconds), seed, amplitude);
}

template <class K> K& as(std::unique_ptr<FXKernel>& k)
{
    return static_cast<K&>(*k);
}

} // namespace tx::test
