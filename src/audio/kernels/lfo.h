// Low-frequency oscillator with a once-per-cycle sample-and-hold value. Render-thread safe.
#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>

namespace tx {

struct LFO {
    enum class Shape { sine = 0, triangle = 1, square = 2, saw = 3, random = 4 };
    // The shape of a stored raw value; other values make none.
    static std::optional<Shape> shape(int raw)
    {
        if (raw < 0 || raw > 4)
            return std::nullopt;
        return Shape(raw);
    }

    static constexpr std::uint32_t firstSeed = 0x9E3779B9u;
    double phase = 0; // [0, 1)
    float held = 0; // sample-and-hold value, renewed at every wrap whatever the shape
    std::uint32_t seed = firstSeed;

    // Back to how a new oscillator starts, at `startPhase`.
    void reset(double startPhase = 0)
    {
        phase = startPhase;
        held = 0;
        seed = firstSeed;
    }

    // Value at the current phase (offset in cycles, for this reading only), then one sample on.
    float next(double rate, double sr, Shape shape, double offset = 0)
    {
        double p = phase + offset;
        p -= std::floor(p);
        double v = 0;
        switch (shape) {
        case Shape::sine:
            v = std::sin(2 * std::numbers::pi * p);
            break;
        case Shape::triangle:
            v = p < 0.5 ? 4 * p - 1 : 3 - 4 * p;
            break;
        case Shape::square:
            v = p < 0.5 ? 1 : -1;
            break;
        case Shape::saw:
            v = 2 * p - 1;
            break;
        case Shape::random:
            v = held;
            break;
        }
        phase += rate / sr;
        if (phase >= 1) {
            phase -= std::floor(phase);
            seed = seed * 1664525u + 1013904223u;
            held = float(double(seed >> 8) * 0x1p-24 * 2 - 1);
        }
        return float(v);
    }
};

} // namespace tx
