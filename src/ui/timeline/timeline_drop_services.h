// What the timeline's drop targets need from subsystems above the editor model: the file drop road
// of the importer and the effect and transition catalogues. The composition root fills it in; a
// test sets fakes. Unset lookups find nothing; unset file handling drops files silently.
#pragma once

#include "editor/effect_preset_ref.h"
#include "editor/transition_preset_ref.h"

#include <QList>
#include <QUrl>
#include <functional>
#include <optional>

namespace tx {

class EditorModel;

struct TimelineDropServices {
    // Places the files one after another from t on the track (a new track each when none);
    // imports those not yet in the project first. Returns at once.
    std::function<void(EditorModel&, const QList<QUrl>& files, std::optional<int> trackIndex, double t)>
        dropFiles;
    std::function<std::optional<EffectPresetRef>(const QString& id)> effectByID;
    std::function<std::optional<TransitionPresetRef>(const QString& id)> transitionByID;
};

} // namespace tx
