/*
 * Runs one y offset down the project's tracks, so a row starts exactly where the one before it
 * ends and a hit test finds no gap between them.
 */
#include "ui/timeline/timeline_rows.h"

#include "editor/viewport.h"
#include "model/project.h"

namespace tx {

QList<TimelineRow> TimelineRows::compute(const Project& project, const Viewport& viewport)
{
    QList<TimelineRow> rows;
    double y = 0;
    const QList<Track>& tracks = project.tracks;
    for (int i = 0; i < tracks.size(); ++i) {
        const Track& track = tracks[i];
        const double h = viewport.laneHeight(track);
        rows.append({TimelineRow::Kind::track, i, track.id, y, h});
        y += h;
        const double fx = Viewport::fxLaneHeight(track);
        // With a lane of 60 and an effect lane of 20, the rows start at 0, 60 and 80, and
        // totalHeight is 120.
        if (fx > 0) {
            rows.append({TimelineRow::Kind::fx, i, track.id, y, fx});
            y += fx;
        }
    }
    rows.append({TimelineRow::Kind::newTrack, -1, QUuid(), y, newTrackHeight});
    return rows;
}

double TimelineRows::totalHeight(const QList<TimelineRow>& rows)
{
    return rows.isEmpty() ? 0 : rows.last().bottom();
}

// The result points into rows, so it holds only while that list lives unchanged.
const TimelineRow* TimelineRows::at(const QList<TimelineRow>& rows, double y)
{
    for (const TimelineRow& row : rows)
        if (y >= row.y && y < row.bottom())
            return &row;
    return nullptr;
}

} // namespace tx
