// Auto Enhance's corrections from the statistics of one picture: exposure, colour cast, contrast
// and vibrance as ordinary colour effects marked with the preset identifier "auto.enhance". The
// statistics are taken from the 8-bit sRGB-encoded values, the renderer's working space.
#pragma once

#include "model/effect_instance.h"

#include <QList>
#include <QString>
#include <optional>

namespace tx {

struct PictureStats {
    double r = 0, g = 0, b = 0; // mean red, green and blue, 0 … 1
    double peak = 0; // brightest channel of the per-channel maxima, 0 … 1
};

class AutoEnhance {
public:
    static inline const QString presetID = QStringLiteral("auto.enhance");

    // Two to four effects, in order: "exposure" when needed, "temp" when needed, "basic", "vibrance".
    static QList<EffectInstance> effects(const PictureStats& stats, double strength);
    // Measures a still (decoded directly) or the video frame at `seconds`, fitted inside 320 × 180;
    // none when no picture can be read. Blocks: workers only.
    static std::optional<PictureStats> measure(const QString& path, bool isImage, double seconds);
};

} // namespace tx
