// An integer rectangle of whole pixels in working space (y up): pixel (i, j) has its centre at
// (i + 0.5, j + 0.5). Renders and tiles are pixel rectangles.
#pragma once

#include "platform/image/image_rect.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tx {

struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    // Stands for "no bound" when an extent is infinite; far beyond any frame yet safe to add margins to.
    static constexpr int kHuge = 1 << 28;
    static PixelRect unbounded() { return {-kHuge, -kHuge, 2 * kHuge, 2 * kHuge}; }

    // The pixels whose centres lie inside r.
    static PixelRect covering(const ImageRect& r)
    {
        if (r.isEmpty())
            return {};
        if (r.isInfinite())
            return unbounded();
        const double x0 = std::clamp(std::ceil(r.minX() - 0.5), -double(kHuge), double(kHuge));
        const double y0 = std::clamp(std::ceil(r.minY() - 0.5), -double(kHuge), double(kHuge));
        const double x1 = std::clamp(std::ceil(r.maxX() - 0.5), -double(kHuge), double(kHuge));
        const double y1 = std::clamp(std::ceil(r.maxY() - 0.5), -double(kHuge), double(kHuge));
        if (x1 <= x0 || y1 <= y0)
            return {};
        return {int(x0), int(y0), int(x1 - x0), int(y1 - y0)};
    }
    // The smallest pixel rectangle holding every pixel that r touches.
    static PixelRect enclosing(const ImageRect& r)
    {
        if (r.isEmpty())
            return {};
        if (r.isInfinite())
            return unbounded();
        const double x0 = std::clamp(std::floor(r.minX()), -double(kHuge), double(kHuge));
        const double y0 = std::clamp(std::floor(r.minY()), -double(kHuge), double(kHuge));
        const double x1 = std::clamp(std::ceil(r.maxX()), -double(kHuge), double(kHuge));
        const double y1 = std::clamp(std::ceil(r.maxY()), -double(kHuge), double(kHuge));
        return {int(x0), int(y0), int(x1 - x0), int(y1 - y0)};
    }

    bool isEmpty() const { return width <= 0 || height <= 0; }
    int maxX() const { return x + width; }
    int maxY() const { return y + height; }
    std::int64_t area() const { return isEmpty() ? 0 : std::int64_t(width) * height; }

    PixelRect intersected(const PixelRect& o) const
    {
        const int x0 = std::max(x, o.x), y0 = std::max(y, o.y);
        const int x1 = std::min(maxX(), o.maxX()), y1 = std::min(maxY(), o.maxY());
        if (x1 <= x0 || y1 <= y0)
            return {};
        return {x0, y0, x1 - x0, y1 - y0};
    }
    PixelRect united(const PixelRect& o) const
    {
        if (isEmpty())
            return o;
        if (o.isEmpty())
            return *this;
        const int x0 = std::min(x, o.x), y0 = std::min(y, o.y);
        return {x0, y0, std::max(maxX(), o.maxX()) - x0, std::max(maxY(), o.maxY()) - y0};
    }
    PixelRect outset(int dx, int dy) const
    {
        if (isEmpty())
            return *this;
        return {x - dx, y - dy, width + 2 * dx, height + 2 * dy};
    }
    bool contains(const PixelRect& o) const
    {
        return o.isEmpty() || (o.x >= x && o.y >= y && o.maxX() <= maxX() && o.maxY() <= maxY());
    }
    ImageRect toImageRect() const { return {double(x), double(y), double(width), double(height)}; }
    bool operator==(const PixelRect& o) const = default;
};

} // namespace tx
