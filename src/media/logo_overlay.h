// Laying a picture over the whole video as a logo: a new top video track holding one clip, 14 %
// of the frame wide, in a corner with a margin. Main thread.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace tx {

class EditorDocument;
struct MediaItem;

enum class LogoCorner { topLeft, topRight, bottomLeft, bottomRight };

struct LogoCorners {
    static const QList<LogoCorner> allCases;
    // "Top left", "Top right", "Bottom left", "Bottom right": the stored value and the label.
    static QString rawValue(LogoCorner corner);
    static std::optional<LogoCorner> fromRawValue(const QString& text);
};

struct LogoOverlay {
    static constexpr double widthShare = 0.14; // of the frame width
    static constexpr double safeMargin = 0.05; // of the frame width, on both axes
    static constexpr double tightMargin = 0.02;
    static constexpr double opacity = 0.85;
    static constexpr double shortest = 5; // seconds
    static constexpr double assumedSide = 512; // pixels, for an item without a size
};

// One change of the project (with its undo step), then selects the logo clip and says so in the
// status line. item must be in the project's media.
void addLogoToTimeline(EditorDocument& model, const MediaItem& item, LogoCorner corner, bool safe);

} // namespace tx
