// The transient interface state the views share: the ghost of a drop in progress, the media item
// being dragged from the browser, the blade tool, and whether playback is hot (the render meter
// judged it too slow). None of it is part of the document or the undo history.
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

signals:
    // Each emitted after its value is stored, also when unchanged.
    void ghostChanged();
    void bladeModeChanged();
    void hotChanged();

private:
    std::optional<Ghost> ghost_;
    std::optional<MediaItem> dragMedia_;
    bool bladeMode_ = false;
    bool hot_ = false;
};

} // namespace tx
