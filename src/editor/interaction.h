// The transient interface state the views share: the ghost of a drop in progress, the media item
// being dragged from the browser, the blade tool, whether playback is hot (the render meter
// judged it too slow), and the news that a clip was just placed (the timeline brings its track
// into view when it is out of sight). None of it is part of the document or the undo history.
//
// Owned by EditorModel, which forwards bladeModeChanged() as its toolsChanged() (with the snapping
// switch); a view that shows the ghost or the hot flag connects to ghostChanged() or hotChanged()
// itself. Main thread only.
#pragma once

#include "editor/editor_types.h"
#include "model/project.h"

#include <QObject>
#include <optional>

namespace tx {

class Interaction : public QObject {
    Q_OBJECT
public:
    const std::optional<Ghost>& ghost() const { return ghost_; }
    void setGhost(const std::optional<Ghost>& ghost);
    // Unpublished: read when the drag arrives over the timeline.
    const std::optional<MediaItem>& dragMedia() const { return dragMedia_; }
    void setDragMedia(const std::optional<MediaItem>& item) { dragMedia_ = item; }
    bool bladeMode() const { return bladeMode_; }
    void setBladeMode(bool on);
    bool hot() const { return hot_; }
    void setHot(bool on);
    // A media item, title or solid became this clip on the timeline (after the edit and the
    // selection that show it); emits placed().
    void notePlaced(const QUuid& clip) { emit placed(clip); }

signals:
    // Each emitted after its value is stored, also when unchanged.
    void ghostChanged();
    void bladeModeChanged();
    void hotChanged();
    void placed(const QUuid& clip);

private:
    std::optional<Ghost> ghost_;
    std::optional<MediaItem> dragMedia_;
    bool bladeMode_ = false;
    bool hot_ = false;
};

} // namespace tx
