// What a clip being dragged would cut once it is let go, for the drag's preview: the stretches of
// the clips under it that the drop cuts back or removes, and with a picture's the same stretches of
// its linked sound on the other tracks. Worked out on a copy of the project by the editor's own
// rules (a move by EditorModel::moveOn, a clip put down by EditorModel::makeRoom), so the preview
// and the drop agree.
// Pure functions of the model's values; times are timeline seconds. Main thread only.
#pragma once

#include "editor/editor_types.h"
#include "model/project.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>
#include <optional>

namespace tx {

class EditorModel;

class DropCuts {
public:
    // One stretch taken out of one clip the drop is not about.
    struct Stretch {
        int trackIndex = 0;
        QUuid clip;
        QString name; // the clip's name
        double from = 0;
        double to = 0;
        bool removed = false; // nothing of the clip is left

        friend bool operator==(const Stretch&, const Stretch&) = default;
    };

    // A clip put down on a track at its own start, leaving its old place when it is on the timeline.
    struct Put {
        int trackIndex = 0;
        Clip clip;
    };
    // Each clip put down in turn, making room where it lands; the put clips and those of `spared`
    // (the others the edit places itself) are not counted as cut. By track, then time.
    static QList<Stretch> ofPutting(const Project& project, const QList<Put>& put, const QSet<QUuid>& spared);
    // The clip with this id dragged to start near toStart on track trackIndex (none: onto a new
    // track of its kind): the model's move on a copy, from the start it lands a dragged one on
    // (EditorModel::movedStart) to its partners following and landing as in the move
    // (LinkedClips::followers, LinkedClips::land). Nothing where the move is refused: a locked
    // track, a track of another kind, a clip that is gone.
    static QList<Stretch> ofMove(
        const EditorModel& model, const QUuid& id, double toStart, std::optional<int> trackIndex);
    // A media item dragged from the browser, shown as the ghost: a clip of it on the ghost's lane
    // when the lane is of the item's kind and open (else the drop goes to a free track, cutting
    // nothing).
    static QList<Stretch> ofGhost(const Project& project, const Ghost& ghost, const MediaItem& item);
};

} // namespace tx
