// One working pixel: premultiplied red, green, blue and alpha holding sRGB-encoded values.
// Values are not clamped between steps; only the final 8-bit render clamps.
#pragma once

namespace tx {

struct Pixel {
    float r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Pixel&) const = default;
};

} // namespace tx
