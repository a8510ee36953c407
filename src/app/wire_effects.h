// Plugs the video effect and transition catalogues into the editor model and the timeline: the
// transition presets the menus list, the look-ups of a dropped or shown effect or transition, the
// names of engines and categories, and the favourites. Main thread.
#pragma once

#include "editor/effect_preset_ref.h"
#include "editor/transition_preset_ref.h"

#include <QList>
#include <optional>

namespace tx {

struct EditorServices;
struct TimelineDropServices;

void installCatalogues(EditorServices& services, TimelineDropServices& timeline);

// The transition catalogue in its order, as the model applies it.
QList<TransitionPresetRef> transitionPresetRefs();
// An engine of the effect catalogue as a one-layer effect at its default values, under the
// engine's identifier; none for an identifier the catalogue does not hold.
std::optional<EffectPresetRef> engineEffect(const QString& id);

} // namespace tx
