// The buttons of a track header and the items of a track's menu, computed from the track value as
// of this redraw. Every action addresses the track by its id through the editor model, so an action
// run after the track is gone changes nothing. Main thread only.
#pragma once

#include "ui/timeline/menu_item.h"

#include <QList>
#include <QString>
#include <functional>

namespace tx {

class EditorModel;
struct Track;

struct HeaderButton {
    QString symbol;
    bool lit = false;
    QString help; // tooltip and accessible name
    std::function<void()> action;
};

class TrackControls {
public:
    // Video: show/hide, lock, up, down, delete. Audio: mute, solo, lock, up, down, delete.
    static QList<HeaderButton> headerButtons(EditorModel& model, const Track& track);
    // The effect-lane header's title and its hide action.
    static QString fxTitle(const Track& track);
    static std::function<void()> hideFxLane(EditorModel& model, const Track& track);
    // The name field's edit: stores the text as typed, the empty text too.
    static void rename(EditorModel& model, const Track& track, const QString& name);
    // The context menu of the track's header and of its lane's empty space.
    static QList<MenuItem> menu(EditorModel& model, const Track& track);
};

} // namespace tx
