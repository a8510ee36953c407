// Finding one clip, changing it in place, snapping times to edges, moving and trimming clips.
// All times are timeline seconds except inPoint (source seconds).
#include "editor/clip_scope.h"
#include "editor/editor_model.h"
#include "editor/viewport.h"

#include "editor/edit_losses.h"
#include "editor/edit_time.h"
#include "editor/frame_grid.h"
#include "editor/linked_clips.h"
#include "editor/snap.h"
#include "editor/storable.h"
#include "model/error_log.h"

#include <QStringList>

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

    const double start = movedStart(project_.tracks[at->track].clips[at->clip], toStart, source);

    // The clip's own track and the destination (a typed value moves a clip off a locked track),
    // and the unlocked tracks its partners follow on.
    const QUuid from = project_.tracks[at->track].id;
    const QUuid to = destTrack.id;
    EditScope scope;
    scope.candidate = [from, to](const Track& t) { return t.id == from || t.id == to || !t.locked; };
    scope.lockCounts = false;
    const Project before = project_;
    QSet<QUuid> named;
    QStringList resettled; // where a following sound clip found room, for the status line
    const EditResult result = edit(QStringLiteral("Move clip"), scope,
        [&](Project& next) { resettled = moveOn(next, id, start, dest, named); });
    if (result.changed)
        reportLosses(before, named, resettled.join(u' '));
    return result;
}

double EditorModel::movedStart(const Clip& clip, double toStart, EditSource source) const
{
    const double wanted = clampEditTime(toStart);
    const double snapped = snapsWhen(source) ? snap(wanted, clip.id, clip.duration) : wanted;
    return clampEditTime(landed(wanted, snapped, source));
}

QStringList EditorModel::moveOn(Project& project, const QUuid& id, double start, int dest, QSet<QUuid>& named)
{
    Clip moving;
    int from = -1;
    for (int t = 0; t < project.tracks.size() && from < 0; ++t) {
        const QList<Clip>& clips = std::as_const(project.tracks[t].clips);
        for (int i = 0; i < clips.size(); ++i)
            if (clips[i].id == id) {
                moving = clips[i];
                from = t;
                project.tracks[t].clips.removeAt(i);
                break;
            }
    }
    if (from < 0)
        return {};
    // The partners are found first, as a sound may go on to another track, and are spared the
    // cuts the clip makes in the sound of the pictures it lands on. They follow unsnapped, by the
    // same offset.
    const QList<LinkedClips::Follower> partners
        = LinkedClips::followers(project, moving, LinkedClips::Gesture::move);
    named.insert(id);
    for (const LinkedClips::Follower& p : partners)
        named.insert(p.clip.id);
    const double delta = start - moving.start;
    moving.start = start;
    project.tracks[dest].clips.append(moving);
    makeRoom(project, dest, id, named);
    QStringList said;
    for (LinkedClips::Follower p : partners) {
        p.clip.start = std::max(p.clip.start + delta, 0.0);
        if (const QString s = LinkedClips::land(project, p.track, p.clip, named); !s.isEmpty())
            said << s;
    }
    return said;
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
        const double t
            = clampEditTime(landed(wanted, snapsWhen(source) ? snap(wanted, id, 0) : wanted, source));
        Clip piece = trimmed.slice(t - trimmed.start, trimmed.duration);
        if (!(piece.inPoint >= -0.000001) || !(piece.duration >= 0.1))
            return EditResult::unchanged();
        piece.inPoint = std::max(piece.inPoint, 0.0);
        trimmed = piece;
    }
    if (rightTo) {
        const double wanted = clampEditTime(*rightTo);
        const double t = landed(wanted, snapsWhen(source) ? snap(wanted, id, 0) : wanted, source);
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
    const Project before = project_;
    QSet<QUuid> named {id};
    QStringList resettled; // where a following sound clip found room, for the status line
    const EditResult result = edit(QStringLiteral("Trim clip"), scope, [&](Project& next) {
        // Found first, so that the cuts the clip makes in the sound of the pictures it reaches over
        // spare them.
        const QList<LinkedClips::Follower> partners
            = LinkedClips::followers(next, untrimmed, LinkedClips::Gesture::trim);
        for (const LinkedClips::Follower& p : partners)
            named.insert(p.clip.id);
        next.tracks[at->track].clips[at->clip] = trimmed;
        makeRoom(next, at->track, id, named);
        for (LinkedClips::Follower p : partners) {
            p.clip.start = trimmed.start;
            p.clip.inPoint = trimmed.inPoint;
            p.clip.duration = trimmed.duration;
            p.clip.speed = trimmed.speed;
            p.clip.speedCurve = trimmed.speedCurve;
            if (const QString s = LinkedClips::land(next, p.track, p.clip, named); !s.isEmpty())
                resettled << s;
        }
    });
    if (result.changed)
        reportLosses(before, named, resettled.join(u' '));
    return result;
}

bool EditorModel::snapsWhen(EditSource source) const
{
    // Snapping helps a hand that drags; a number the user typed is meant exactly.
    return snapping_ && source == EditSource::dragged;
}

double EditorModel::landed(double wanted, double snapped, EditSource source) const
{
    // An edit point a drag came within reach of wins; anything else, a typed value too, lands on
    // the nearest frame boundary.
    if (source == EditSource::dragged && snapped != wanted)
        return snapped;
    return FrameGrid::nearest(wanted, project_.settings.fps);
}

void EditorModel::reportLosses(const Project& before, const QSet<QUuid>& named, const QString& first)
{
    const QString lost = lossSentence(EditLosses::between(before, project_, named));
    if (!first.isEmpty() && !lost.isEmpty())
        setStatus(first + u' ' + lost);
    else if (!first.isEmpty() || !lost.isEmpty())
        setStatus(first.isEmpty() ? lost : first);
}

} // namespace tx
