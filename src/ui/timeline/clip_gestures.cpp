/*
 * Turns finished mouse gestures on a clip block into model edits. Horizontal distances become
 * timeline time when divided by the viewport's pps, and vertical ones become lanes through rows().
 * A move released over the lanes goes from moveEndedOver() to landingTrack(), which falls back on
 * moveTarget() when there is no row; no landing track means a new one is made. The methods are
 * static and keep nothing between calls, so a Target must hold the clip as it was before the drag.
 */
#include "ui/timeline/clip_gestures.h"

#include "editor/editor_model.h"
#include "editor/frame_grid.h"
#include "editor/interaction.h"
#include "editor/refusal.h"
#include "editor/viewport.h"
#include "ui/timeline/lane_drop.h"

#include <algorithm>
#include <cmath>

namespace tx {

// Blading comes first, then the volume point, then selecting; the first one that applies ends the
// click. A refused blade falls through to the other two.
void ClipGestures::click(EditorModel& model, const TimelineDropServices& services, const Target& target,
    double x, bool alt, int clickCount)
{
    const Clip& clip = target.clip;
    const double pps = model.viewport().pps();
    // A blade click on a locked track selects instead.
    if (model.interaction().bladeMode() && !model.blade(clip.id, clip.start + x / pps).refusedEdit())
        return;
    if (alt && !target.track.locked) {
        // Volume keys are in clip time; the point goes on the frame nearest the click.
        const double on = FrameGrid::nearest(clip.start + x / pps, model.project().settings.fps);
        // The nearest frame can lie just outside the clip: with a start of 1.01 s at 25 fps, a
        // click at the left edge gives frame time 1.00, so -0.01, which is clamped to 0.
        const double t = std::clamp(on - clip.start, 0.0, clip.duration);
        (void)model.update(clip.id, [t](Clip& c) {
            // Read before any key is added, so the new point takes the volume the clip already has
            // there.
            const double v = c.volume.at(t);
            // The first point also pins the constant volume at the clip's start, so a clip without
            // keys gets one at 0 besides the one at t.
            if (c.volume.keys.isEmpty())
                c.volume.setKey(0, c.volume.value);
            c.volume.setKey(t, v);
        });
        model.setStatus(volumeHint);
        return;
    }
    model.setSelection(Selection::clip(clip.id));
    model.setSelectedCuts({});
    if (clickCount >= 2 && services.openClipPanel)
        services.openClipPanel(clip.id);
}

void ClipGestures::secondaryClick(EditorModel& model, const Clip& clip)
{
    // Neither setter is called when it would change nothing.
    if (model.selection().clipID() != clip.id)
        model.setSelection(Selection::clip(clip.id));
    if (!model.selectedCuts().isEmpty())
        model.setSelectedCuts({});
}

bool ClipGestures::movable(const EditorModel& model, const Target& target)
{
    return !target.track.locked && !model.interaction().bladeMode();
}

int ClipGestures::rows(double dy, double height)
{
    // height + 6 is the lane height. For a block of 54 the lane is 60: dy 29 gives 0, 30 gives 1
    // and -30 gives -1.
    return int(std::round(dy / (height + 6))); // std::round: halves away from zero
}

int ClipGestures::moveTarget(const Project& project, const Target& target, double dy)
{
    const int last = int(project.tracks.size()) - 1;
    // With no tracks the range below would be 0 to -1, which std::clamp does not allow.
    if (last < 0)
        return target.trackIndex;
    // A drag past either end stops at the outermost track: from index 1 of 3 tracks, five lanes
    // down gives 6, clamped to 2.
    const int to = std::clamp(target.trackIndex + rows(dy, target.height), 0, last);
    return project.tracks[to].kind == target.track.kind ? to : target.trackIndex;
}

void ClipGestures::moveEnded(EditorModel& model, const Target& target, double dx, double dy)
{
    // A clip on a locked track never starts a drag; a drop onto a locked track is refused, and
    // the status line says why the clip went back.
    if (model.interaction().bladeMode())
        return;
    showRefusal(model,
        model.move(target.clip.id, target.clip.start + dx / model.viewport().pps(),
            moveTarget(model.project(), target, dy), EditorModel::EditSource::dragged));
}

void ClipGestures::moveEndedOver(
    EditorModel& model, const Target& target, double dx, double dy, const TimelineRow* row)
{
    if (model.interaction().bladeMode())
        return;
    const QList<Track>& tracks = model.project().tracks;
    const double toStart = target.clip.start + dx / model.viewport().pps();
    // A value is an existing track; none means the new-track row, handled below.
    if (const std::optional<int> to = landingTrack(model.project(), target, dy, row)) {
        showRefusal(model, model.move(target.clip.id, toStart, *to, EditorModel::EditSource::dragged));
        return;
    }
    // A new video track goes below the others, next to the row it was dropped on, and so under the
    // titles and captions at the top.
    std::optional<QUuid> near;
    // Ends on the last video track in list order; for an audio clip it stays empty.
    if (target.track.kind == TrackKind::video)
        for (const Track& t : tracks)
            if (t.kind == TrackKind::video)
                near = t.id;
    // One step: the track and the move, or nothing at all.
    showRefusal(
        model, model.moveToNewTrack(target.clip.id, toStart, near, false, EditorModel::EditSource::dragged));
}

std::optional<int> ClipGestures::landingTrack(
    const Project& project, const Target& target, double dy, const TimelineRow* row)
{
    if (!row)
        return moveTarget(project, target, dy);
    if (row->kind == TimelineRow::Kind::newTrack)
        return std::nullopt;
    const QList<Track>& tracks = project.tracks;
    // An index outside the list is treated like a track of another kind: the clip keeps its track
    // and only its time changes.
    return row->trackIndex >= 0 && row->trackIndex < tracks.size()
            && tracks[row->trackIndex].kind == target.track.kind
        ? row->trackIndex
        : target.trackIndex;
}

void ClipGestures::trimEnded(EditorModel& model, const Target& target, Edge edge, double dx)
{
    // Negative for a drag to the left. At 50 pps, dx -25 is -0.5 s, so a left edge at 4 s goes to
    // 3.5 s; the edge not dragged is passed as nullopt.
    const double d = dx / model.viewport().pps();
    if (edge == Edge::left)
        (void)model.trim(
            target.clip.id, target.clip.start + d, std::nullopt, EditorModel::EditSource::dragged);
    else
        (void)model.trim(
            target.clip.id, std::nullopt, target.clip.end() + d, EditorModel::EditSource::dragged);
}

bool ClipGestures::drop(EditorModel& model, const TimelineDropServices& services, const Target& target,
    double x, const QList<QUrl>& files, const QStringList& texts)
{
    // Files win over strings when a drop carries both.
    if (!files.isEmpty()) {
        if (services.dropFiles)
            services.dropFiles(
                model, files, target.trackIndex, target.clip.start + x / model.viewport().pps());
        return true;
    }
    // The strings are applied after this call has returned, so the services and the clip's id are
    // captured by value and the model comes in as an argument.
    LaneDrop::queueStrings(model, texts,
        [services, id = target.clip.id](EditorModel& m, const QString& kind, const QString& value) {
            LaneDrop::applyToClip(m, services, kind, value, id);
        });
    return true;
}

} // namespace tx
