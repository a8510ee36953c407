// The editor model's speed operations: a constant speed, a ramp and the pitch switch of a clip and
// its linked partners, and the undo label of a speed edit. A speed change keeps the clip's
// footage: its in-point and the stretch it plays stay, its length on the timeline changes to fit
// (in whole frames of the project) and later clips on the same tracks move by the change. Each user operation
// assigns the project at most once, so it is one undo step. Main thread only (the static helpers are pure).
#pragma once

#include "editor/edit_result.h"
#include "model/project.h"
#include "model/speed_point.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <functional>
#include <optional>
#include <utility>

namespace tx {

class EditorDocument;

namespace Retiming {

inline const QString speedRefusal
    = QStringLiteral("Pick a video or sound clip on an unlocked track to change its speed.");
inline const QString rampRemoved = QStringLiteral("Speed ramp removed.");

// Speeds are held within these; a ramp's length never drops below minLength seconds.
inline constexpr double minSpeed = 0.1;
inline constexpr double maxSpeed = 100;
inline constexpr double minLength = 0.04;

// (track index, clip index) of the clip, then of its linked partners on unlocked tracks (same
// link, start and length each the same instant as its own). Empty when the clip is not in the project.
QList<std::pair<int, int>> group(const Project& project, const QUuid& clipID);

// Applies `change` to the clip, keeps its footage length (to the nearest whole frame of timeline,
// so that the clip and what follows stay on the frame grid) and moves what follows; the partners
// take the new speed, ramp, pitch and length. False (and nothing changed) for a clip that is
// missing, on a locked track or not a media clip.
bool retime(Project& project, const QUuid& clipID, const std::function<void(Clip&)>& change);

// "Reverse", "Smooth slow motion", "Freeze frame" or "Adjust speed" for an edit between the two
// projects that is one of those; none otherwise.
std::optional<QString> speedChangeName(const Project& before, const Project& after);

inline const QString adjustLabel = QStringLiteral("Adjust speed");

// How every speed operation changes the project: `change` edits the tracks of the clip and its
// partners in place, one undo step named label, through the model's scoped edit on the track that
// holds the clip; refused with `refusal` when that track is locked, or with the text `change`
// returns when it finds nothing to do (nothing changed), either shown on the status line.
EditResult assign(EditorDocument& model, const QUuid& clipID, const QString& label,
    const std::function<QString(Project&)>& change, const QString& refusal = speedRefusal);

} // namespace Retiming

// The user operations, each one undo step "Adjust speed"; each sets the model's status as it ends,
// a refusal among them.
EditResult setSpeed(EditorDocument& model, const QUuid& clipID, double speed);
EditResult setRamp(
    EditorDocument& model, const QUuid& clipID, const std::optional<QList<SpeedPoint>>& points);
EditResult setKeepPitch(EditorDocument& model, const QUuid& clipID, bool on);

} // namespace tx
