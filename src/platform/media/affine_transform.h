// A 2-D affine transform in the row-vector convention [x y 1] * [a b 0; c d 0; tx ty 1], as the
// display matrix of a movie track stores it.
#pragma once

namespace tx {

struct AffineTransform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static constexpr AffineTransform identity() { return {}; }
    bool isIdentity() const { return a == 1 && b == 0 && c == 0 && d == 1 && tx == 0 && ty == 0; }
    friend bool operator==(const AffineTransform&, const AffineTransform&) = default;
};

} // namespace tx
