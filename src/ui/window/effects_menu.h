// The content of the effects menus (the menu bar's "Effects" and the top bar's "EFFECTS"
// pull-down): recently used, favourite and user presets, one submenu per preset category,
// transitions for the selected clip or every cut, and the title templates. Built afresh each time
// a menu opens, so the favourites and recents shown are those of that moment. Every action works on
// the model the menu was built for and does nothing once it is gone. Main thread.
#pragma once

#include "editor/transition_preset_ref.h"
#include "presets/preset.h"
#include "ui/timeline/menu_item.h"

#include <QList>
#include <QStringList>
#include <functional>
#include <vector>

class QMenu;

namespace tx {

class EditorModel;

namespace EffectsMenu {

inline const QString noClipTitle = QStringLiteral("Select a clip first");
inline const QString favoritesHint = QStringLiteral("Right-click an effect › Add to Favorites");
inline const QString myPresetsHint = QStringLiteral("Save one from an effect's floating panel");
inline const QString pullDownTip
    = QStringLiteral("Every effect, transition and title by category. Applies to the selected clip.");

// What one build of the menu shows; read when the menu opens.
struct Sources {
    QStringList recent; // preset identifiers, newest first
    QStringList favorites;
    std::vector<Preset> userPresets; // newest first
    QList<TransitionPresetRef> transitions; // catalogue order
};

struct TransitionCategory {
    QString name;
    QList<TransitionPresetRef> presets; // catalogue order
};

// The distinct categories sorted by code point (capitals before lower case, no locale rules), each
// with its presets in catalogue order.
QList<TransitionCategory> transitionCategories(const QList<TransitionPresetRef>& transitions);

// "Color Looks (50)".
QString categoryTitle(const QString& name, qsizetype count);

// Applies the preset to the model's selected clip as one undo step, or, with no clip selected,
// shows the alert "Select a clip first".
void apply(EditorModel& model, const Preset& preset);

QList<MenuItem> content(EditorModel& model, const Sources& sources);

} // namespace EffectsMenu

// Empties the menu, deleting its submenus with their actions, and fills it with items: for menus
// built afresh each time they open.
void refillMenu(QMenu& menu, const QList<MenuItem>& items);

} // namespace tx
