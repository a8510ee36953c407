// Colour numbers 0xRRGGBB as the theme files and the theme maker keep them.
#pragma once

#include <QColor>
#include <cstdint>

namespace tx::HexColor {

// The colour t of the way from a to b, per 8-bit channel, rounded half away from zero and
// clamped to 0...255. Bits above 23 of the inputs are ignored; the result's top byte is 0.
std::uint32_t mix(std::uint32_t a, std::uint32_t b, double t);

// The colour number of a colour converted to sRGB; opacity is dropped.
std::uint32_t from(const QColor& c);

} // namespace tx::HexColor
