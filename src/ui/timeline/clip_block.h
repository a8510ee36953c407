// What one clip block of a track lane shows, as values: its width, opacities, badge row, thumbnail
// tiles and accessibility label, derived afresh from the clip, its track and the model on every
// paint. Block coordinates: origin at the block's top left, points; times in seconds. The painter
// (ClipPainter) draws these; the gestures (ClipGestures) use the same sizes. Pure.
#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

namespace tx {

struct Clip;
struct Track;

class ClipBlock {
public:
    static constexpr double minWidth = 6; // a block is never narrower, points
    static constexpr double radius = 5;
    static constexpr double handleWidth = 7;
    static constexpr double moveThreshold = 3; // points before a press on the block moves it
    static constexpr double trimThreshold = 10; // points before a press on a handle trims
    static constexpr double dimmed = 0.45; // a muted or hidden track's blocks
    static constexpr int maxTiles = 120;

    // pps·duration − trimL + trimR, at least minWidth.
    static double width(const Clip& clip, double pps, double trimL = 0, double trimR = 0);
    static bool isOffline(const QSet<QUuid>& offline, const Clip& clip);
    static double opacity(const Track& track);
    static double handleOpacity(bool selected) { return selected ? 0.35 : 0.001; }
    // Fade handles stay present (not 0) while invisible, so they keep taking the mouse.
    static double fadeOpacity(const Clip& clip, bool selected);
    static bool showsVolumeLine(const Track& track, const Clip& clip);
    // A block narrower than this shows no fade handles and takes no fade drags.
    static bool showsFadeHandles(double blockWidth) { return blockWidth > 24; }
    // pps · transition length, 0 without a transition.
    static double transitionShade(const Clip& clip, double pps);

    struct Badge {
        enum class Kind { offline, transition, name, effects, speed, key, blend };
        Kind kind;
        QString text; // empty for the transition symbol
    };
    // The row in the top-left corner, in drawing order; each only when it applies.
    static QList<Badge> badges(const Clip& clip, bool offline);
    static QString accessibilityLabel(const Clip& clip, bool offline, int fps);

    // Thumbnail strip: 16:10 tiles at the block's height from its left edge.
    static double tileWidth(double height) { return height * 1.6; }
    static int tileCount(const Clip& clip, double pps, double height);
    // The thumbnail (0..thumbCount−1) of tile i: the slot holding the media time at its left edge.
    static int tileThumb(
        const Clip& clip, int i, double pps, double height, double mediaDuration, int thumbCount);
};

} // namespace tx
