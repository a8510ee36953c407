// Title text measured and drawn at 72 dpi, so that a font's size in points is its size in pixels:
// the resolution every title canvas is given, a measuring device with it (layouts made on it agree
// with what is drawn), and the glyph outlines of a laid-out text. Any thread (the device is
// read-only once made).
#pragma once

#include <QImage>
#include <QPainterPath>

class QTextLayout;

namespace tx::TitleText {

// 72 dpi in dots per metre.
constexpr int dotsPerMeter = 2835;

const QImage& measuringDevice();

// The glyph outlines of the laid-out text, relative to the layout's origin (y down); the path's
// fill rule is Qt's default.
QPainterPath outlines(const QTextLayout& layout);

} // namespace tx::TitleText
