// White noise by xorshift (13, 17, 5): the same state gives the same sequence. Render-thread safe.
#pragma once

#include <cstdint>

namespace tx {

struct Noise {
    std::uint32_t s = 22222;

    // In [−1, 1].
    float next()
    {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return float(s) * 0x1p-32f * 2 - 1;
    }
};

} // namespace tx
