// A rectangle in the image layer's working space: pixels, origin at the bottom left, y up.
// An extent may be infinite (constant colours, clamped images, generators) or null (nothing).
#pragma once

#include <algorithm>
#include <limits>

namespace tx {

struct ImageRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    static ImageRect infinite()
    {
        const double big = std::numeric_limits<double>::max() / 4;
        return {-big / 2, -big / 2, big, big};
    }
    // The empty rectangle that intersects nothing.
    static ImageRect null() { return {std::numeric_limits<double>::infinity(), 0, 0, 0}; }

    bool isInfinite() const { return width >= std::numeric_limits<double>::max() / 8; }
    bool isEmpty() const
    {
        return !(width > 0) || !(height > 0) || x == std::numeric_limits<double>::infinity();
    }
    double minX() const { return x; }
    double minY() const { return y; }
    double maxX() const { return x + width; }
    double maxY() const { return y + height; }
    double midX() const { return x + width / 2; }
    double midY() const { return y + height / 2; }

    ImageRect intersected(const ImageRect& o) const
    {
        if (isEmpty() || o.isEmpty())
            return null();
        if (isInfinite())
            return o;
        if (o.isInfinite())
            return *this;
        const double x0 = std::max(x, o.x), y0 = std::max(y, o.y);
        const double x1 = std::min(maxX(), o.maxX()), y1 = std::min(maxY(), o.maxY());
        if (x1 <= x0 || y1 <= y0)
            return null();
        return {x0, y0, x1 - x0, y1 - y0};
    }
    ImageRect united(const ImageRect& o) const
    {
        if (isEmpty())
            return o;
        if (o.isEmpty())
            return *this;
        if (isInfinite() || o.isInfinite())
            return infinite();
        const double x0 = std::min(x, o.x), y0 = std::min(y, o.y);
        return {x0, y0, std::max(maxX(), o.maxX()) - x0, std::max(maxY(), o.maxY()) - y0};
    }
    // Grows (positive d) or shrinks every side by d.
    ImageRect insetBy(double dx, double dy) const
    {
        if (isEmpty() || isInfinite())
            return *this;
        ImageRect r {x + dx, y + dy, width - 2 * dx, height - 2 * dy};
        return r.isEmpty() ? null() : r;
    }
    bool contains(double px, double py) const { return px >= x && px < maxX() && py >= y && py < maxY(); }
    bool operator==(const ImageRect& o) const = default;
};

} // namespace tx
