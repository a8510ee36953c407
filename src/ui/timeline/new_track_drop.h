// The drop on the row below the last track: whatever lands there goes on a new track of its own.
// Files land at the pointer's time; a media item from the bin lands at the playhead's drop start.
// Main thread only; text is applied later on the main thread's queue.
#pragma once

#include "ui/timeline/timeline_drop_services.h"

#include <QStringList>

namespace tx {

class NewTrackDrop {
public:
    static constexpr double height = 34; // the dashed box; the row is 40 with its padding
    static constexpr double textInset = 12; // from the visible left edge of the lanes

    // x in the zone's content coordinates (x = t·pps). Always accepts.
    static bool perform(EditorModel& model, const TimelineDropServices& services, double x,
        const QList<QUrl>& files, const QStringList& texts);
};

} // namespace tx
