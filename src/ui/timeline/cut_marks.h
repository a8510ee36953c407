// The cut marks of a track lane: whether a mark is lit, its help text, what a click, a drop and
// its context menu do. A cut is named by the clip after it, which holds its transition. Main
// thread only.
#pragma once

#include "editor/editor_types.h"
#include "ui/timeline/menu_item.h"
#include "ui/timeline/timeline_drop_services.h"

#include <QStringList>
#include <QUrl>

namespace tx {

class EditorModel;

class CutMarks {
public:
    static constexpr double targetedScale = 1.35;

    static bool lit(const EditorModel& model, const Cut& cut, bool targeted);
    static QString help(const Cut& cut);
    // A second click on a cut with a transition opens its panel; anything else is the model's
    // clickCut (Shift or Ctrl held extends the selection).
    static void click(EditorModel& model, const Cut& cut, int clickCount);
    // Files are refused (false); strings are accepted and applied later on the main thread's queue.
    static bool drop(EditorModel& model, const TimelineDropServices& services, const Cut& cut,
        const QList<QUrl>& files, const QStringList& texts);
    // A transition dropped on the cut: onto every selected cut when this one is among several
    // selected, else onto this one only.
    static void dropTransition(EditorModel& model, const TransitionPresetRef& preset, const Cut& cut);
    // The selected cuts in timeline order (track by track, then by time), never a set's order.
    static QList<QUuid> selectedInOrder(const EditorModel& model);
    static QList<MenuItem> menu(EditorModel& model, const TimelineDropServices& services, const Cut& cut);
};

} // namespace tx
