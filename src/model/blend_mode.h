// How a video layer is combined with the layers below it. The renderer looks the compositing
// filter up by its Core Image name (`ciFilter`); `normal` is plain source-over.
#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace tx {

enum class BlendMode {
    normal,
    add,
    screen,
    multiply,
    overlay,
    softLight,
    hardLight,
    colorDodge,
    colorBurn,
    darken,
    lighten,
    difference,
    exclusion,
    subtract,
    divide,
    linearDodge,
    linearBurn,
    vividLight,
    pinLight,
    hue,
    saturation,
    color,
    luminosity,
};

QString rawValue(BlendMode mode);
// Exact, case-sensitive match against the 23 raw values.
std::optional<BlendMode> blendModeFromRaw(const QString& raw);
// Text shown to the user ("Soft Light").
QString label(BlendMode mode);
// Compositing filter name; none for `normal`.
std::optional<QString> ciFilter(BlendMode mode);
// The 23 modes in menu order.
const QList<BlendMode>& allBlendModes();

} // namespace tx
