// The automatic tools on the timeline: Beat Sync, Scene Detect, Silence Cut and Auto Enhance. Each
// checks its input and sets a status ending in "…" on the main thread, runs its analyses on the one
// analysis worker (so they never overlap and run in the order asked), and back on the main thread
// finds its clips again by identifier, changes the project once through the model's scoped edit
// and sets its final status. Each answers at once: refused (and shown) when there is nothing to
// work on or every track it would change is locked, else unchanged while the analysis runs.
#pragma once

#include "editor/edit_result.h"
#include "platform/sys/background_job.h"

#include <QList>
#include <QSet>
#include <QUuid>
#include <optional>
#include <utility>
#include <vector>

namespace tx {

class ActionRecorder;
class EditorModel;
struct Clip;
struct EffectInstance;
struct Project;

// The worker the automatic tools' analyses run on, one at a time.
JobLane& autoAnalysisPool();

// The clip that counts as the song: the selected clip when it lies on an audio track, else the
// longest clip on the audio tracks (the first of equally long ones).
std::optional<Clip> musicClip(const EditorModel& model);
// The identifiers among `among` of the clips on any track that contain t.
QSet<QUuid> idsAt(const Project& project, double t, const QSet<QUuid>& among);

// Each tool notes its step with `recorder` when its edit is done (null, or gone by then: not noted).
// Beat Sync puts a "Beat" marker at the song's beats, each on the nearest frame boundary, and cuts
// the clips of the video tracks there (never the caption tracks'), each picture with its linked
// sound so that every piece keeps its own; no other sound is cut. A beat within a few frames of a
// clip's start or end leaves the clip whole there; a picture whose sound lies on a locked track is
// left whole, and the status line says so.
EditResult beatSync(EditorModel& model, int every = 1, bool downbeatsOnly = false, bool cut = true,
    ActionRecorder* recorder = nullptr);
EditResult sceneDetect(EditorModel& model, const std::optional<QUuid>& clipID, double sensitivity = 0.5,
    ActionRecorder* recorder = nullptr);
EditResult silenceCut(EditorModel& model, const std::optional<QUuid>& clipID, double thresholdDB = -40,
    double minLength = 0.6, double keepPadding = 0.12, ActionRecorder* recorder = nullptr);
// Rebuilds one clip without its silences (seconds of its file), closing the gaps on its track and
// its linked tracks; the seconds of timeline removed, 0 when nothing changed.
double removeSilences(Project& project, const QUuid& clipID,
    const std::vector<std::pair<double, double>>& silences, double pad);
EditResult autoEnhance(EditorModel& model, const std::optional<QUuid>& clipID, double strength = 1,
    ActionRecorder* recorder = nullptr);

} // namespace tx
