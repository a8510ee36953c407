// A 2-D affine transform of working-space points: x' = a·x + c·y + tx, y' = b·x + d·y + ty.
// Angles are radians, counter-clockwise with y up.
#pragma once

#include "platform/image/image_rect.h"

#include <cmath>

namespace tx {

// Maps points and rectangles through six coefficients and combines such maps. Transforms are
// immutable in use: each operation returns a new value, and the translatedBy family goes through
// concatenating(), so the added step applies after the existing ones. mapRect() sends corners
// through map() and boxes them.
struct ImagePoint {
    double x = 0;
    double y = 0;
    bool operator==(const ImagePoint&) const = default;
};

// The factories fill the members by position, so their order must not change. The defaults are the
// identity.
struct AffineTransform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static AffineTransform identity() { return {}; }
    static AffineTransform translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
    static AffineTransform scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    // A quarter turn takes (1, 0) to (0, 1), up to rounding.
    static AffineTransform rotation(double radians)
    {
        const double cs = std::cos(radians), sn = std::sin(radians);
        return {cs, sn, -sn, cs, 0, 0};
    }

    // An exact comparison: a rotation by a full turn usually fails it, because its computed sine
    // is not quite 0.
    bool isIdentity() const { return a == 1 && b == 0 && c == 0 && d == 1 && tx == 0 && ty == 0; }

    // This transform followed by t.
    AffineTransform concatenating(const AffineTransform& t) const
    {
        // Order matters: translating by 10 and then scaling by 2 gives tx = 20, while the reverse
        // order gives 10.
        return {a * t.a + b * t.c, a * t.b + b * t.d, c * t.a + d * t.c, c * t.b + d * t.d,
            tx * t.a + ty * t.c + t.tx, tx * t.b + ty * t.d + t.ty};
    }
    AffineTransform translatedBy(double x, double y) const { return concatenating(translation(x, y)); }
    AffineTransform scaledBy(double sx, double sy) const { return concatenating(scale(sx, sy)); }
    AffineTransform rotatedBy(double radians) const { return concatenating(rotation(radians)); }

    double determinant() const { return a * d - b * c; }
    bool isInvertible() const { return std::abs(determinant()) > 1e-12; }
    AffineTransform inverted() const
    {
        const double det = determinant();
        // A near-singular transform comes back unchanged, not inverted, so callers should test
        // isInvertible(), which uses the same limit. Scaling both axes by 1e-7 has determinant
        // 1e-14 and falls under it.
        if (std::abs(det) <= 1e-12)
            return *this;
        const double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
        // The offset is carried through the inverse matrix: x' = 2x + 10 inverts to ia = 0.5 with
        // offset -5.
        return {ia, ib, ic, id, -(tx * ia + ty * ic), -(tx * ib + ty * id)};
    }

    ImagePoint map(ImagePoint p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }

    // Bounding box of the transformed rectangle.
    ImageRect mapRect(const ImageRect& r) const
    {
        if (r.isEmpty() || r.isInfinite())
            return r;
        // Rotation or a negative scale can make any corner the extreme one. A quarter turn of (0,
        // 0, 4, 2) gives about (-2, 0, 2, 4).
        const ImagePoint p[4] = {map({r.minX(), r.minY()}), map({r.maxX(), r.minY()}),
            map({r.minX(), r.maxY()}), map({r.maxX(), r.maxY()})};
        double x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
        for (const auto& q : p) {
            x0 = std::min(x0, q.x);
            x1 = std::max(x1, q.x);
            y0 = std::min(y0, q.y);
            y1 = std::max(y1, q.y);
        }
        return {x0, y0, x1 - x0, y1 - y0};
    }
    bool operator==(const AffineTransform&) const = default;
};

} // namespace tx
