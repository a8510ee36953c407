// Title fonts: the family names stored in documents are kept as they are and mapped, at render
// time, to a family installed on this system. Any thread (font lookups are read-only).
#pragma once

#include <QFont>
#include <QString>
#include <optional>

namespace tx {

struct TitleSettings;

namespace TitleFonts {

// The installed family that draws `stored`: the name itself when installed, else the first
// installed stand-in of the fallback table, else none.
std::optional<QString> installedFamily(const QString& stored);

// The font a title is drawn with, its size in points (drawn at 72 dpi, so points are pixels).
// Without an installed family: the system font, its weight following `weight` (0 light .. 1 heavy).
// Bold whenever `weight` is above 0.65.
QFont font(const TitleSettings& title);

} // namespace TitleFonts
} // namespace tx
