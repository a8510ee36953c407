// What the inspector hosts for the rest of the program: the floating panels its Float buttons
// open, the key that undocks the inspector module, the adjustment sections that other builds make,
// the effect presets it names and resets effects from, and the colour panel. The composition root
// fills it in; a test sets fakes. An unset section is left out, an unset action leaves its control
// out, an unset look-up finds nothing, an unset colour panel is the desktop's own. Every function
// is called on the main thread; a section is made once per clip shown and keeps itself up to date
// with the model.
#pragma once

#include "editor/effect_preset_ref.h"
#include "model/effect_instance.h"

#include <QColor>
#include <QUuid>
#include <functional>
#include <optional>

class QWidget;

namespace tx {

class EditorModel;
struct Clip;
struct Look;

struct InspectorHosts {
    using Section = std::function<QWidget*(EditorModel&, const Clip&, const Look&)>;

    // Opens (or brings forward) the floating panel of a clip / of one effect of a clip.
    std::function<void(const QUuid& clipID)> openClipPanel;
    std::function<void(const QUuid& clipID, const QUuid& effectID)> openEffectPanel;
    // The key that undocks the inspector module into a window of its own or docks it back.
    std::function<QWidget*(const Look&, QWidget* parent)> undockKey;
    // Sections made elsewhere, in the order the adjustments place them (each of type Section,
    // spelled out so the composition test finds every one).
    std::function<QWidget*(EditorModel&, const Clip&, const Look&)> speedSection;
    std::function<QWidget*(EditorModel&, const Clip&, const Look&)> audioSection;
    // The built-in effect preset of an identifier (its name and its layers); none when the
    // catalogue has no such preset.
    std::function<std::optional<EffectPresetRef>(const QString& presetID)> builtInPreset;
    // The effect a user preset of that identifier holds; none when there is no such user preset.
    std::function<std::optional<EffectInstance>(const QString& presetID)> userPresetInstance;
    // Keeps the effect's values at clip-local second `local` as a new user preset named `name`;
    // whether it was kept.
    std::function<bool(const QString& name, const EffectInstance& effect, double local)> saveUserPreset;
    // Asks for a colour starting from `initial`, opacity included; none when the user cancels.
    std::function<std::optional<QColor>(const QColor& initial, QWidget* parent)> chooseColor;

    // The same, with the desktop's colour panel where chooseColor is unset.
    InspectorHosts withDefaults() const;

    // Every member once, for the composition root's check that it connects each.
    template <class V> friend void hookMembers(V& v, const InspectorHosts& h)
    {
        v.req("openClipPanel", h.openClipPanel);
        v.req("openEffectPanel", h.openEffectPanel);
        v.req("undockKey", h.undockKey);
        v.req("speedSection", h.speedSection);
        v.req("audioSection", h.audioSection);
        v.req("builtInPreset", h.builtInPreset);
        v.req("userPresetInstance", h.userPresetInstance);
        v.req("saveUserPreset", h.saveUserPreset);
        v.req("chooseColor", h.chooseColor);
    }
};

} // namespace tx
