// What the inspector hosts for the rest of the program: the floating clip panel its Float button
// opens, the key that undocks the inspector module, the project section shown when no clip is
// selected, the adjustment sections that other builds make, and the colour panel. The composition
// root fills it in; a test sets fakes. An unset section is left out, an unset action leaves its
// control out, an unset colour panel is the desktop's own. Every function is called on the main
// thread; a section is made once per clip shown and keeps itself up to date with the model.
#pragma once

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

    // Opens (or brings forward) the floating panel of a clip.
    std::function<void(const QUuid& clipID)> openClipPanel;
    // The key that undocks the inspector module into a window of its own or docks it back.
    std::function<QWidget*(const Look&, QWidget* parent)> undockKey;
    // The project's settings, shown while no clip is selected.
    std::function<QWidget*(EditorModel&, const Look&)> projectSection;
    // Sections made elsewhere, in the order the adjustments place them (each of type Section,
    // spelled out so the composition test finds every one).
    std::function<QWidget*(EditorModel&, const Clip&, const Look&)> titleSection;
    std::function<QWidget*(EditorModel&, const Clip&, const Look&)> colorSection;
    std::function<QWidget*(EditorModel&, const Clip&, const Look&)> speedSection;
    std::function<QWidget*(EditorModel&, const Clip&, const Look&)> transitionSection;
    std::function<QWidget*(EditorModel&, const Clip&, const Look&)> effectsSection;
    std::function<QWidget*(EditorModel&, const Clip&, const Look&)> audioSection;
    // Asks for a colour starting from `initial`, opacity included; none when the user cancels.
    std::function<std::optional<QColor>(const QColor& initial, QWidget* parent)> chooseColor;

    // The same, with the desktop's colour panel where chooseColor is unset.
    InspectorHosts withDefaults() const;
};

} // namespace tx
