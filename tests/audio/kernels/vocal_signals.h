// Signals and helpers shared by the vocal kernel tests: seeded white noise and a two-formant
// vowel at 48 kHz, and a cast to the kernel under test.
#pragma once

#include "audio/fx_kernel.h"
#include "audio/kernels/bq.h"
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

// 120 Hz pulses (period 400 samples) through band-pass resonators at 700 and 1200 Hz (Q 4) in
// parallel: a vowel with two formants, scaled by `gain`.
inline std::vector<float> vowel(int frames, float gain = 1)
{
    BQ f1, f2;
    f1.set(BQ::Kind::bandpass, 700, 4, 0, vocalRate);
    f2.set(BQ::Kind::bandpass, 1200, 4, 0, vocalRate);
    std::vector<float> out(std::size_t(frames), 0.0f);
    for (int i = 0; i < frames; ++i) {
        const float pulse = i % 400 == 0 ? 1.0f : 0.0f;
        out[std::size_t(i)] = gain * (f1.run(pulse) + f2.run(pulse));
    }
    return out;
}

template <class K> K& as(std::unique_ptr<FXKernel>& k)
{
    return static_cast<K&>(*k);
}

} // namespace tx::test
