// What the timeline panel hosts for subsystems above it: the items they put into the toolbar's
// AUTO and TOOLS menus, the sheets those items ask for, the workspace's undock key and the mixer
// docked under the timeline. The composition root fills it in; a test sets fakes. An item asks for
// a sheet through the function it is handed; the panel makes the sheet then and destroys it when
// the sheet's close function runs. Unset parts are left out. Main thread only.
#pragma once

#include "ui/timeline/menu_item.h"

#include <functional>

class QToolButton;
class QWidget;

namespace tx {

class EditorModel;
struct Look;

enum class CaptionsVoiceSheet { captions, speech, ducking };

struct TimelineSheets {
    using Show = std::function<void()>;
    using Close = std::function<void()>;

    // The caption and voice items and the look-tool items of the TOOLS menu, and the AUTO menu.
    std::function<QList<MenuItem>(EditorModel&, std::function<void(CaptionsVoiceSheet)> show)>
        captionsVoiceItems;
    std::function<QList<MenuItem>(EditorModel&, Show showReframe)> lookToolItems;
    std::function<QList<MenuItem>(EditorModel&, Show showAutoEdit)> autoItems;
    // The collage and cover block, last in the TOOLS menu; its entries present their own sheets.
    std::function<QList<MenuItem>(EditorModel&)> collageCoverItems;
    // Called once for each AUTO button built; keeps its label, colour and tooltip current.
    std::function<void(QToolButton& button)> autoLabel;
    // The sheets, made when asked for.
    std::function<QWidget*(EditorModel&, CaptionsVoiceSheet, Close)> captionsVoiceSheet;
    std::function<QWidget*(EditorModel&, Close)> autoEditSheet;
    std::function<QWidget*(EditorModel&, Close)> reframeSheet;
    // The key that undocks the timeline module into a window of its own or docks it back; one per
    // toolbar row.
    std::function<QWidget*(const Look&, QWidget* parent)> undockKey;
    // The mixer docked under the timeline while "tx.mixerDocked" is true.
    std::function<QWidget*(EditorModel&, const Look&)> mixerDock;

    // Every member once, for the composition root's check that it connects each.
    template <class V> friend void hookMembers(V& v, const TimelineSheets& s)
    {
        v.req("captionsVoiceItems", s.captionsVoiceItems);
        v.req("lookToolItems", s.lookToolItems);
        v.req("autoItems", s.autoItems);
        v.req("collageCoverItems", s.collageCoverItems);
        v.req("autoLabel", s.autoLabel);
        v.req("captionsVoiceSheet", s.captionsVoiceSheet);
        v.req("autoEditSheet", s.autoEditSheet);
        v.req("reframeSheet", s.reframeSheet);
        v.req("undockKey", s.undockKey);
        v.req("mixerDock", s.mixerDock);
    }
};

} // namespace tx
