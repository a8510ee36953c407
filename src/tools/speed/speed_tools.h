// The speed tools that swap a clip's footage for a rendered file and keep the way back: a freeze
// frame (the picture under the playhead as a still clip, pushing the rest later), a reversed copy
// and smooth slow motion. Each checks its clip at once, shows a conversion row while the ffmpeg
// program renders, and changes the project only when the render is back, starting from the
// project current then, in one assignment (one undo step). Undoing a reversal and switching
// smoothing off change the project at once. Main thread only.
#pragma once

#include "editor/edit_result.h"
#include "model/project.h"
#include "tools/speed/speed_render.h"

#include <QString>
#include <QUuid>
#include <optional>

namespace tx {

class EditorModel;

namespace SpeedTools {

inline constexpr double freezeLength = 2; // seconds, the default of a freeze frame
inline const QString freezeRefusal
    = QStringLiteral("Move the playhead over a video clip, then press Freeze Frame.");
inline const QString smoothRefusal
    = QStringLiteral("Smooth slow motion is for clips slowed to below 1\u00D7 (without a ramp).");

// The clip a freeze frame would be taken from: the selected clip when it is a movie clip under
// the playhead, else the first such clip on the visible, unlocked video tracks.
std::optional<Clip> freezeTarget(const EditorModel& model);

// Splits the clip and its partners at t and opens a gap of `length` there on their tracks, with
// the still clip "Freeze frame" in it; its identifier, or none when t is off the clip. A t within
// 0.02 s of an edge freezes at that edge (there is no split so close to it).
std::optional<QUuid> insertFreeze(
    Project& project, const QUuid& clipID, double t, const MediaItem& still, double length);
// Points the clip (and, for a reversal, its partners playing the same footage) at the rendered
// media, keeping what they played in reversedFrom or smoothFrom.
void swapToRender(Project& project, const QUuid& clipID, const MediaItem& media, bool reversed,
    const std::optional<QString>& smoothMode);
// Back to the footage a smooth slow-motion render stands in for; nothing without one.
void unsmooth(Clip& clip);

} // namespace SpeedTools

// Each answers at once: refused (and shown) when its clip cannot be used, its track locked among
// them; unchanged while a render runs; changed when the project changed at once. The change a
// render brings later is one undo step "Freeze frame", "Reverse" or "Smooth slow motion".
EditResult freezeFrame(
    EditorModel& model, double length = SpeedTools::freezeLength, const SpeedRender::Setup& setup = {});
EditResult reverseClip(EditorModel& model, const QUuid& clipID, const SpeedRender::Setup& setup = {});
EditResult smoothSlowMotion(EditorModel& model, const QUuid& clipID, const std::optional<QString>& mode,
    const SpeedRender::Setup& setup = {});

} // namespace tx
