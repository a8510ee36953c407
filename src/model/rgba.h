// A colour as four sRGB components from 0 to 1; alpha is not premultiplied into the others.
#pragma once

namespace tx {

struct RGBA {
    double r = 0;
    double g = 0;
    double b = 0;
    double a = 0;

    friend bool operator==(const RGBA&, const RGBA&) = default;
};

} // namespace tx
