// One video effect of a clip in the effect lane: its label, colour family, help text, what a
// click does and its context menu. The fourth block of a clip with five or more effects shows a
// summary but stands for the clip's fourth effect in every action. Main thread only.
#pragma once

#include "model/effect_instance.h"
#include "ui/timeline/menu_item.h"
#include "ui/timeline/timeline_drop_services.h"

namespace tx {

class EditorModel;
struct Clip;

class FxBlock {
public:
    // The colour family of a preset category; the painter turns it into a colour.
    enum class Tint { blue, gold, teal, gray, rust, purple, other };

    static QString name(const TimelineDropServices& services, const EffectInstance& fx);
    static QString label(const TimelineDropServices& services, const EffectInstance& fx, int extra);
    static Tint tint(const TimelineDropServices& services, const EffectInstance& fx);
    static double fillOpacity(const EffectInstance& fx) { return fx.enabled ? 0.85 : 0.3; }
    static QString boxHelp(const EffectInstance& fx);
    static QString help(const TimelineDropServices& services, const Clip& clip, const EffectInstance& fx);
    static void toggle(EditorModel& model, const Clip& clip, const EffectInstance& fx);
    static void click(EditorModel& model, const Clip& clip, const EffectInstance& fx, int clickCount);
    static bool isFavorite(const TimelineDropServices& services, const QString& presetID);
    static void toggleFavorite(const TimelineDropServices& services, const QString& presetID);
    static QList<MenuItem> menu(
        EditorModel& model, const TimelineDropServices& services, const Clip& clip, const EffectInstance& fx);
};

} // namespace tx
