// Plugs the preset library into the editor: the effects menus of the menu bar and the top bar,
// the inspector's built-in and user presets, the title templates' glow and the timeline's
// look-ups of an applied preset. Main thread.
#pragma once

#include "ui/timeline/menu_item.h"

#include <QList>

namespace tx {

class EditorModel;
struct InspectorHosts;
struct TimelineDropServices;

// A user preset that can't be written is told through `model`'s alert while the model lives.
void installPresets(TimelineDropServices& timeline, InspectorHosts& inspector, EditorModel& model);

// The effects menu as it is at this moment: recents, favourites and user presets read now.
QList<MenuItem> effectsMenuContent(EditorModel& model);

// The number of built-in presets, for the top bar's summary.
int builtInPresetCount();

} // namespace tx
