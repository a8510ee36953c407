/*
 * Converts between RGBA and QColor, limiting components to 0…1 on the way into Qt.
 */
#include "render/rgba_color.h"

#include <algorithm>
#include <cmath>

namespace tx {

namespace {

float unit(double v)
{
    // NaN is tested first because std::clamp would hand it back unchanged.
    return std::isnan(v) ? 0.0f : float(std::clamp(v, 0.0, 1.0));
}

} // namespace

QColor lbColor(const RGBA& c)
{
    return QColor::fromRgbF(unit(c.r), unit(c.g), unit(c.b), unit(c.a));
}

RGBA rgbaFromLbColor(const QColor& color, RGBA fallback)
{
    if (!color.isValid())
        return fallback;
    const QColor c = color.toRgb();
    return RGBA {c.redF(), c.greenF(), c.blueF(), c.alphaF()};
}

} // namespace tx
