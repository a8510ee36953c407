// A shape that limits where a clip's picture is visible. Geometry is in fractions of the frame
// (cx, cy, w, h) and keyframeable in clip-local time; feather, corner and border are pixels.
#pragma once

#include "model/keyframed.h"
#include "model/rgba.h"

#include <QList>
#include <QString>
#include <optional>

namespace tx {

struct MaskSettings {
    enum class Shape { rectangle, ellipse };

    bool enabled = false;
    Shape shape = Shape::rectangle;
    Keyframed cx {0.5};
    Keyframed cy {0.5};
    Keyframed w {0.6};
    Keyframed h {0.6};
    double feather = 30; // pixels; 0.5 or less is a hard edge
    bool invert = false;
    // Style extras, acting only on a rectangle.
    std::optional<double> corner; // pixels, effective above 0.5
    std::optional<double> border; // pixels, effective above 0.5
    std::optional<RGBA> borderColor;
    std::optional<QList<double>> edge; // x1, y1, x2, y2 as frame fractions; other lengths ignored

    friend bool operator==(const MaskSettings&, const MaskSettings&) = default;
};

inline QString rawValue(MaskSettings::Shape shape)
{
    return shape == MaskSettings::Shape::rectangle ? QStringLiteral("rectangle") : QStringLiteral("ellipse");
}

inline std::optional<MaskSettings::Shape> maskShapeFromRaw(const QString& raw)
{
    if (raw == u"rectangle")
        return MaskSettings::Shape::rectangle;
    if (raw == u"ellipse")
        return MaskSettings::Shape::ellipse;
    return std::nullopt;
}

} // namespace tx
