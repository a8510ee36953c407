/*
 * Blends colour numbers channel by channel and packs a QColor into one.
 */
#include "ui/theme/hex_color.h"

#include <algorithm>
#include <cmath>

namespace tx::HexColor {

namespace {

std::uint32_t channel(double v)
{
    return std::uint32_t(std::clamp(std::round(v), 0.0, 255.0)); // std::round: halves away from zero
}

} // namespace

std::uint32_t mix(std::uint32_t a, std::uint32_t b, double t)
{
    std::uint32_t out = 0;
    for (int shift : {16, 8, 0}) {
        const double ca = (a >> shift) & 0xFF;
        const double cb = (b >> shift) & 0xFF;
        // Halves round up here: black and white at 0.5 give 127.5, so 128 in each channel and
        // 0x808080 in all.
        out |= channel(cb * t + (1 - t) * ca) << shift;
    }
    return out;
}

std::uint32_t from(const QColor& c)
{
    const QColor s = c.isValid() ? c.toRgb() : QColor(Qt::black);
    return channel(s.redF() * 255.0) << 16 | channel(s.greenF() * 255.0) << 8 | channel(s.blueF() * 255.0);
}

} // namespace tx::HexColor
