// The colour conversions of the document's RGBA values at the Qt boundary: the colour a picker
// shows or a painter fills with, and the RGBA stored from a picked colour. One QColor serves both
// the interface and the drawing code. Any thread (plain values).
#pragma once

#include "model/rgba.h"

#include <QColor>

namespace tx {

// An sRGB colour with red r, green g, blue b and opacity a. A component outside 0…1 is limited to
// it (a QColor in sRGB holds no more), one that is not a number reads as 0.
QColor lbColor(const RGBA& c);

// The sRGB red, green, blue and alpha of a colour from any colour model (HSV, CMYK, extended
// RGB); `fallback` for a colour without an sRGB form (an invalid colour).
RGBA rgbaFromLbColor(const QColor& color, RGBA fallback = RGBA {1, 1, 1, 1});

} // namespace tx
