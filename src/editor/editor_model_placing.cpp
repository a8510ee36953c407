// Putting media items on the timeline, and the model's one way of showing a failure to the user.
// Times are timeline seconds.
#include "editor/clip_scope.h"
#include "editor/editor_model.h"
#include "editor/editor_services.h"

#include "editor/edit_time.h"
#include "editor/frame_grid.h"
#include "editor/interaction.h"
#include "model/error_log.h"
#include "platform/sys/same_instant.h"

#include <algorithm>

namespace tx {

namespace {

// Whether the track can take an item of length d starting at s: the right kind, unlocked, and no
// clip reaching further than the same instant into the span.
bool fits(const Track& track, TrackKind kind, double s, double d)
{
    if (track.kind != kind || track.locked)
        return false;
    for (const Clip& c : track.clips)
        if (c.start < s + d - kSameInstant && c.end() > s + kSameInstant)
            return false;
    return true;
}

} // namespace

double EditorModel::frameStart(double t) const
{
    return FrameGrid::frameStart(t, project_.settings.fps);
}

double EditorModel::keyTime(const Clip& clip) const
{
    return std::max(0.0, playheadFrame() - clip.start);
}

double EditorModel::dropStart(const MediaItem& item, double t) const
{
    bool anyClip = false;
    for (const Track& track : project_.tracks)
        anyClip = anyClip || !track.clips.isEmpty();
    if (!anyClip)
        return 0;
    const double x = clampEditTime(t);
    return frameStart(clampEditTime(snapping_ ? snap(x, std::nullopt, item.duration) : x));
}

EditResult EditorModel::place(const MediaItem& item, int trackIndex, double t)
{
    const QString drop = QStringLiteral("drop");
    if (trackIndex < 0 || trackIndex >= project_.tracks.size()) {
        log_->note(drop,
            QStringLiteral("place: track index %1 out of range (%2 tracks)")
                .arg(trackIndex)
                .arg(project_.tracks.size()),
            QString());
        return shown(EditResult::refused(QStringLiteral("Couldn't place ") + item.name
            + QStringLiteral(": that track is no longer there. Try dropping it again.")));
    }
    const Track& track = project_.tracks[trackIndex];
    if (track.locked) {
        log_->note(drop, QStringLiteral("place: track %1 is locked").arg(trackIndex), item.name);
        return shown(EditResult::refused(
            track.name + QStringLiteral(" is locked, so nothing can be dropped on it. Unlock it first.")));
    }

    const bool pictureRoute = track.kind == TrackKind::audio && item.hasVideo;
    const bool soundRoute = track.kind == TrackKind::video && !item.hasVideo;
    if (pictureRoute || soundRoute) {
        const TrackKind wanted = pictureRoute ? TrackKind::video : TrackKind::audio;
        const double s = dropStart(item, t);
        int j = -1;
        for (int i = 0; i < project_.tracks.size() && j < 0; ++i)
            if (fits(project_.tracks[i], wanted, s, item.duration))
                j = i;
        if (j < 0)
            j = project_.trackIndex(addTrack(wanted, std::nullopt, true));
        if (j >= 0) {
            const EditResult result = place(item, j, s);
            if (!result.refusedEdit())
                setStatus(item.name
                    + (pictureRoute ? QStringLiteral(" has picture, so it went on ")
                                    : QStringLiteral(" is sound only, so it went on "))
                    + project_.tracks[j].name + u'.');
            return result;
        }
        log_->note(drop, QStringLiteral("place: no video track available"), item.name);
        return shown(
            EditResult::refused(QStringLiteral("Couldn't make a video track for ") + item.name + u'.'));
    }

    const double s = dropStart(item, t);
    Clip clip;
    clip.mediaID = item.id;
    clip.name = item.name;
    clip.start = s;
    clip.inPoint = 0;
    clip.duration = item.duration;
    clip.kind = Clip::ClipKind::media;
    const QUuid id = clip.id;
    const Project unplaced = project_;
    // The track (unlocked) and the unlocked tracks of the sound of the pictures it cuts back.
    const EditResult result = edit(QStringLiteral("Add clip"), unlockedTracks(), [&](Project& next) {
        next.tracks[trackIndex].clips.append(clip);
        makeRoom(next, trackIndex, id, {});
    });
    setSelection(Selection::clip(id));

    const Track& placed = project_.tracks[trackIndex];
    bool said = false; // whether this placing wrote the status line
    if (placed.kind == TrackKind::video && item.hasVideo && item.hasAudio && !item.isImage) {
        const QString before = status_;
        // Its own step, with its own status: the placed clip stays when the sound cannot move.
        (void)detachAudio(id);
        said = status_ != before;
        if (!before.isEmpty() && status_.startsWith(QStringLiteral("The sound is now")))
            setStatus(item.name + QStringLiteral(" is on ") + project_.tracks[trackIndex].name
                + QStringLiteral(", its sound on its own track (linked)."));
    }
    // A drop onto clips cuts them back: said, after whatever the placing said itself.
    if (result.changed) {
        reportLosses(unplaced, {id}, said ? status_ : QString());
        interaction_->notePlaced(id);
    }
    return result;
}

EditResult EditorModel::placeOnNewTrack(const MediaItem& item, double t)
{
    const QUuid id = addTrack(item.hasVideo ? TrackKind::video : TrackKind::audio, std::nullopt, true);
    const int index = project_.trackIndex(id);
    if (index < 0)
        return EditResult::unchanged();
    return place(item, index, t);
}

} // namespace tx
