// Finding one clip, changing it in place, snapping times to edges, moving and trimming clips.
// All times are timeline seconds except inPoint (source seconds).
#include "editor/clip_scope.h"
#include "editor/editor_model.h"
#include "editor/viewport.h"

#include "editor/edit_time.h"
#include "editor/snap.h"
#include "editor/storable.h"
#include "model/error_log.h"

#include <algorithm>
#include <cmath>

namespace tx {

namespace {

// Longest source a clip can play, in source seconds: the media's length for footage, an hour for
// titles, solids, stills and clips whose media is gone.
double sourceLimit(const Project& project, const Clip& clip)
{
    if (clip.kind == Clip::ClipKind::media) {
        const std::optional<MediaItem> item = project.mediaItem(clip.mediaID);
        if (item && !item->isImage)
            return item->duration;
    }
    return 3600;
}

// Index of the first clip of the track carrying the link, other than `except`; -1 when none.
int firstLinked(const Track& track, const QUuid& link, const QUuid& except)
{
    for (int i = 0; i < track.clips.size(); ++i)
        if (track.clips[i].linkID == link && track.clips[i].id != except)
            return i;
    return -1;
}

} // namespace

double EditorModel::snap(double t, std::optional<QUuid> ignoring, double length) const
{
    return snapModel_.snapEdit(t, playhead(), SnapModel::editRadius / viewport_->pps(), ignoring, length);
}

EditResult EditorModel::move(
    const QUuid& id, double toStart, std::optional<int> trackIndex, EditSource source)
{
    const auto at = locate(id);
    if (!at)
        return EditResult::unchanged();
    const int dest = trackIndex.value_or(at->track);
    if (dest < 0 || dest >= project_.tracks.size())
        return EditResult::unchanged();
    const Track& destTrack = project_.tracks[dest];
    if (destTrack.locked || (source == EditSource::dragged && project_.tracks[at->track].locked))
        return EditResult::refused(lockedRefusal);
    if (destTrack.kind != project_.tracks[at->track].kind)
        return EditResult::unchanged();

    Clip moving = project_.tracks[at->track].clips[at->clip];
    const double wanted = clampEditTime(toStart);
    const double start = clampEditTime(snapping_ ? snap(wanted, id, moving.duration) : wanted);
    const double delta = start - moving.start;

    // The clip's own track and the destination (a typed value moves a clip off a locked track),
    // and the unlocked tracks its partners follow on.
    const QUuid from = project_.tracks[at->track].id;
    const QUuid to = destTrack.id;
    EditScope scope;
    scope.candidate = [from, to](const Track& t) { return t.id == from || t.id == to || !t.locked; };
    scope.lockCounts = false;
    return edit(QStringLiteral("Move clip"), scope, [&](Project& next) {
        next.tracks[at->track].clips.removeAt(at->clip);
        moving.start = start;
        next.tracks[dest].clips.append(moving);
        resolveOverlaps(next, dest, id);

        if (moving.linkID) {
            // At most one partner per track follows, on its own track and unsnapped.
            for (int t = 0; t < next.tracks.size(); ++t) {
                if (next.tracks[t].locked)
                    continue;
                const int i = firstLinked(next.tracks[t], *moving.linkID, id);
                if (i < 0)
                    continue;
                Clip& c = next.tracks[t].clips[i];
                c.start = std::max(c.start + delta, 0.0);
                resolveOverlaps(next, t, QUuid(c.id));
            }
        }
    });
}

EditResult EditorModel::trim(
    const QUuid& id, std::optional<double> leftTo, std::optional<double> rightTo, EditSource source)
{
    const auto at = locate(id);
    if (!at)
        return EditResult::unchanged();
    if (source == EditSource::dragged && project_.tracks[at->track].locked)
        return EditResult::refused(lockedRefusal);
    const Clip untrimmed = project_.tracks[at->track].clips[at->clip];
    const double limit = sourceLimit(project_, untrimmed);
    Clip trimmed = untrimmed;

    if (leftTo) {
        // The timeline begins at 0: an edge dragged further left stops there, as a move does.
        const double wanted = clampEditTime(*leftTo);
        const double t = clampEditTime(snapping_ ? snap(wanted, id, 0) : wanted);
        Clip piece = trimmed.slice(t - trimmed.start, trimmed.duration);
        if (!(piece.inPoint >= -0.000001) || !(piece.duration >= 0.1))
            return EditResult::unchanged();
        piece.inPoint = std::max(piece.inPoint, 0.0);
        trimmed = piece;
    }
    if (rightTo) {
        const double wanted = clampEditTime(*rightTo);
        const double t = snapping_ ? snap(wanted, id, 0) : wanted;
        const double room = trimmed.localTime(limit - trimmed.inPoint);
        const double length = std::max(std::min(room, t - trimmed.start), 0.1);
        trimmed = trimmed.slice(0, length);
    }

    // The clip's own track (a typed value trims a clip of a locked track) and the unlocked tracks
    // its partners follow on.
    const QUuid own = project_.tracks[at->track].id;
    EditScope scope;
    scope.candidate = [own](const Track& t) { return t.id == own || !t.locked; };
    scope.lockCounts = false;
    return edit(QStringLiteral("Trim clip"), scope, [&](Project& next) {
        next.tracks[at->track].clips[at->clip] = trimmed;
        resolveOverlaps(next, at->track, id);

        if (untrimmed.linkID) {
            for (int t = 0; t < next.tracks.size(); ++t) {
                if (next.tracks[t].locked)
                    continue;
                const int i = firstLinked(next.tracks[t], *untrimmed.linkID, id);
                if (i < 0)
                    continue;
                Clip& c = next.tracks[t].clips[i];
                // Only a partner that still lines up with the clip takes the new timing.
                if (std::abs(c.start - untrimmed.start) >= 0.001
                    || std::abs(c.duration - untrimmed.duration) >= 0.001)
                    continue;
                c.start = trimmed.start;
                c.inPoint = trimmed.inPoint;
                c.duration = trimmed.duration;
                c.speed = trimmed.speed;
                c.speedCurve = trimmed.speedCurve;
                resolveOverlaps(next, t, QUuid(c.id));
            }
        }
    });
}

} // namespace tx
