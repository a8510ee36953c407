// The items of the timeline toolbar row, left to right, for the model's current state: keys with
// their titles, icons, lit states, help texts and actions, the labels, dividers and menus. The
// widget builds its row from this list once and updates titles and lit states in place. The
// panel-private parts (the mixer flag, the sheets) come in through the Context. Main thread only.
#pragma once

#include "editor/transition_preset_ref.h"
#include "ui/timeline/menu_item.h"

#include <QList>
#include <QString>
#include <functional>

namespace tx {

class EditorModel;

struct ToolbarItem {
    enum class Kind { label, undock, key, divider, autoMenu, toolsMenu, spacer, cutCount, transitionMenu };
    Kind kind = Kind::key;
    QString title;
    QString symbol;
    bool lit = false;
    QString help;
    std::function<void()> action;
};

class ToolbarModel {
public:
    struct Context {
        bool mixerDocked = true;
        std::function<void()> toggleMixer;
    };

    static QList<ToolbarItem> items(EditorModel& model, const Context& context, bool compact);
    // "N CUTS SELECTED" for two or more selected cuts, else "".
    static QString cutCountText(const EditorModel& model);
    static QString transitionMenuTitle(bool compact);
    // One submenu per category in ascending order, presets in catalogue order inside.
    static QList<MenuItem> transitionMenu(EditorModel& model, const QList<TransitionPresetRef>& presets);
    // Toggles blade mode and says so in the status line.
    static void toggleBlade(EditorModel& model);
    // Which row fits: 0 the full row, 1 the compact row, 2 the narrow row (the compact row's items
    // with keys that show their symbols alone, their titles in their help), in a scroller that
    // moves only where even it does not fit.
    static int variantFor(double available, double fullWidth, double compactWidth);
};

} // namespace tx
