// The rows of the track area, shared by the header column and the lanes so that both line up: for
// each track its lane row, then its effect-lane row when that is taller than 0, then the new-track
// row. y grows downwards from the top of the track area, in points. The heights are the viewport's
// (Viewport::laneHeight, Viewport::fxLaneHeight).
#pragma once

#include <QList>
#include <QUuid>

namespace tx {

struct Project;
class Viewport;

struct TimelineRow {
    enum class Kind { track, fx, newTrack };
    Kind kind = Kind::track;
    int trackIndex = -1; // -1 for the new-track row
    QUuid trackID;
    double y = 0;
    double height = 0;

    double bottom() const { return y + height; }
    friend bool operator==(const TimelineRow&, const TimelineRow&) = default;
};

class TimelineRows {
public:
    static constexpr double newTrackHeight = 40;

    static QList<TimelineRow> compute(const Project& project, const Viewport& viewport);
    static double totalHeight(const QList<TimelineRow>& rows);
    // The first row whose span [y, bottom) holds y, else null.
    static const TimelineRow* at(const QList<TimelineRow>& rows, double y);
};

} // namespace tx
