#include "platform/image/bright_parts.h"

#include "platform/image/pointwise.h"

#include <algorithm>

namespace tx {

Image brightParts(const Image& in, double threshold, double gain)
{
    const float th = float(threshold), k = float(gain);
    return mapUnpremultiplied(in, [th, k](float* c) {
        for (int i = 0; i < 3; ++i)
            c[i] = std::clamp(c[i] - th, 0.0f, 1.0f) * k;
        c[3] = 1;
    });
}

} // namespace tx
