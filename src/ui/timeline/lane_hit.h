// What lies under a point of the lanes, topmost first: on a track lane the cut marks, then the
// fade handles and volume dots, then the trim handles of the clip blocks (later clips over earlier ones),
// then the blocks; on an effect lane the transition edge, the transition blocks and the effect blocks with
// their on/off boxes. Row coordinates: x = t·pps in the content, y from the row's top, points. Pure.
#pragma once

#include "editor/editor_types.h"
#include "model/track.h"
#include "ui/timeline/timeline_rows.h"

#include <QRectF>
#include <QString>
#include <optional>

namespace tx {

struct Project;
class Viewport;

struct LaneHit {
    enum class Kind {
        none,
        clip,
        leftHandle,
        rightHandle,
        cutMark,
        effect,
        effectBox,
        transition,
        transitionEdge,
        fadeInHandle,
        fadeOutHandle,
        volumeDot
    };
    Kind kind = Kind::none;
    int trackIndex = -1;
    Track track; // copies as of the hit
    Clip clip;
    Cut cut;
    int effectIndex = 0;
    int extra = 0;
    QRectF rect; // the block or mark, in content coordinates of the row
    double localX = 0; // from the block's left edge
    int dot = -1; // a volume dot's index in the time-sorted keys; −1 for the base dot
    double dotTime = 0; // a volume dot's clip-local seconds

    bool onClip() const
    {
        return kind == Kind::clip || kind == Kind::leftHandle || kind == Kind::rightHandle
            || kind == Kind::fadeInHandle || kind == Kind::fadeOutHandle || kind == Kind::volumeDot;
    }

    static constexpr double boxWidth = 13; // an effect block's on/off box, from its left edge

    static LaneHit at(
        const Project& project, const Viewport& viewport, const TimelineRow& row, double contentX, double y);
    // What a drag carrying `text` (a drag string, or anything else) is dropped on: as at(), but a
    // transition reaching a lane or its effect lane within a cut mark's hit distance of a cut, in
    // points at the current zoom either side, goes to that cut, as if dropped on its mark.
    static LaneHit forDrop(const Project& project, const Viewport& viewport, const TimelineRow& row,
        double contentX, double y, const QString& text);
    // The cut of the track nearest to contentX within a cut mark's half width; none when no cut is.
    static std::optional<Cut> cutNear(
        const Project& project, const Viewport& viewport, int trackIndex, double contentX);
};

} // namespace tx
