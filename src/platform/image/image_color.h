// A colour given to filters and generators: red, green, blue and alpha, not premultiplied,
// sRGB-encoded values (no linearisation anywhere in the image layer).
#pragma once

namespace tx {

struct ImageColor {
    double r = 0, g = 0, b = 0, a = 1;

    static ImageColor clear() { return {0, 0, 0, 0}; }
    static ImageColor black() { return {0, 0, 0, 1}; }
    static ImageColor white() { return {1, 1, 1, 1}; }
    bool operator==(const ImageColor&) const = default;
};

} // namespace tx
