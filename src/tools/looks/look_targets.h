// Which clips the look tools work on and how a changed clip is written back: the picture clips of
// the timeline, the full-frame placement and shape tests, and the update of a clip by identifier
// wherever it sits (the current tracks first, then the parked sequences). Main thread, except
// lookAUpdate, which is a pure function of its arguments.
#pragma once

#include "editor/edit_result.h"
#include "editor/edit_scope.h"
#include "model/clip.h"
#include "model/project.h"

#include <QList>
#include <QUuid>

#include <functional>
#include <optional>

namespace tx {

class EditorDocument;

// Applies change to the first clip with that identifier: the current tracks first, then the parked
// sequences in order. Nothing happens when no clip has it.
void lookAUpdate(Project& project, const QUuid& id, const std::function<void(Clip&)>& change);

// The tracks a look command may change: unlocked video tracks, hidden ones included.
EditScope lookAScope();

// Media clips with pictures on the tracks of lookAScope(), in track and clip order.
QList<Clip> lookAPictureClips(const EditorDocument& model);

// True when placement, rotation, scale and mask leave the picture where the renderer fits it.
bool lookAIsFullFramePlacement(const Clip& clip);

// True when the clip's picture and the frame (default: the project's output frame) differ in
// aspect ratio by more than 2 % of the frame's; false when that cannot be judged.
bool lookAShapeDiffers(
    const EditorDocument& model, const Clip& clip, std::optional<SizeD> frame = std::nullopt);

// The clips a look command works on, or none and the refusal that says why, already shown: no
// picture clips (status line), no clip selected (an alert), or every video track locked, or the
// selected clip's (status line).
struct LookTargets {
    QList<Clip> clips;
    EditResult refusal = EditResult::unchanged();
};
LookTargets lookATargets(EditorDocument& model, bool everyClip);

} // namespace tx
