/*
 * Turns a speed, ramp or pitch change of one clip into an in-place edit of the project. The user
 * operations at the end hand a small change to assign(), which picks the tracks the edit may touch
 * and runs it on the model. Speed and ramp changes go through retime(), which works out a new
 * length from the clip's footage, shifts later clips and copies the timing to the partners that
 * group() found. group() lists the clip itself first, and retime() relies on that order. Status
 * text is built from the clip as it stands after the edit, so it shows clamped and rounded values.
 */
#include "tools/speed/retiming.h"

#include "editor/clip_scope.h"
#include "editor/editor_document.h"
#include "editor/frame_grid.h"
#include "editor/refusal.h"
#include "model/speed_ramps.h"
#include "platform/sys/same_instant.h"

#include <QHash>
#include <algorithm>
#include <cmath>

namespace tx {

namespace {

// A shortened clip may be left with fades longer than itself; holding each to half the length
// keeps the two from overlapping. With a new length of 1 s, a 0.8 s fade-in becomes 0.5 s. Call it
// after the duration is set.
void halveLongFades(Clip& clip)
{
    const double half = clip.duration / 2;
    if (clip.fadeIn && *clip.fadeIn > half)
        clip.fadeIn = half;
    if (clip.fadeOut && *clip.fadeOut > half)
        clip.fadeOut = half;
}

// Back to the footage a smooth slow-motion render stands in for.
void dropSmoothRender(Clip& clip, bool withSpeed)
{
    if (!clip.smoothFrom)
        return;
    const MediaRef from = *clip.smoothFrom;
    clip.mediaID = from.mediaID;
    clip.inPoint = from.inPoint;
    // retime() passes false for a partner because it overwrites the partner's speed straight
    // afterwards.
    if (withSpeed)
        clip.speed = from.speed;
    clip.speedCurve = from.speedCurve;
    clip.smoothFrom.reset();
    clip.smooth.reset();
}

// The clip's new length on the project's frame grid, so that its end and the clips after it stay
// on frames: the nearest whole number of frames to `exact`, at least minLength; where that would
// play past the end of its media, the whole frames at or below `exact` (one at least).
double lengthOnFrames(const Project& project, Clip clip, double exact)
{
    const std::int64_t fps = project.settings.fps;
    // The minimum is rounded up to a frame: at 30 fps 0.04 s is 1.2 frames, so the shortest length
    // here is 2 frames.
    const double length
        = std::max(FrameGrid::nearest(exact, fps), FrameGrid::atOrAfter(Retiming::minLength, fps));
    // Rounding down plays no more footage than the exact length would, so the media's end needs no
    // check: 1.01 s at 30 fps is 30.3 frames and becomes 30.
    if (length <= exact)
        return length;
    // Rounded up: 1.02 s at 30 fps is 30.6 frames and becomes 31. The clip is a by-value copy, so
    // it can take that length to see where its source would end.
    clip.duration = length;
    const std::optional<MediaItem> item = project.mediaItem(clip.mediaID);
    // Without a media item, or with a still, there is no end to run past; an overrun smaller than
    // kSameInstant is let through too.
    if (!item || item->isImage || clip.sourceEnd() < item->duration + kSameInstant)
        return length;
    return std::max(FrameGrid::atOrBefore(exact, fps), FrameGrid::frameTime(1, fps));
}

} // namespace

namespace Retiming {

QList<std::pair<int, int>> group(const Project& project, const QUuid& clipID)
{
    const Clip* self = nullptr;
    QList<std::pair<int, int>> out;
    for (int t = 0; t < project.tracks.size() && !self; ++t)
        for (int c = 0; c < project.tracks[t].clips.size(); ++c)
            if (project.tracks[t].clips[c].id == clipID) {
                self = &project.tracks[t].clips[c];
                // The clip is listed even when its track is locked; retime() tests that lock
                // itself.
                out.append({t, c});
                break;
            }
    if (!self || !self->linkID)
        return out;
    for (int t = 0; t < project.tracks.size(); ++t) {
        const Track& track = project.tracks[t];
        if (track.locked)
            continue;
        for (int c = 0; c < track.clips.size(); ++c) {
            const Clip& other = track.clips[c];
            // Sharing the link is not enough: a linked clip with another start or length is left
            // out and keeps its own timing.
            if (other.id != self->id && other.linkID == self->linkID && sameInstant(other.start, self->start)
                && sameInstant(other.duration, self->duration))
                out.append({t, c});
        }
    }
    return out;
}

bool retime(Project& project, const QUuid& clipID, const std::function<void(Clip&)>& change)
{
    const QList<std::pair<int, int>> members = group(project, clipID);
    if (members.isEmpty())
        return false;
    const auto [ownTrack, ownIndex] = members.front();
    const Clip& original = project.tracks[ownTrack].clips[ownIndex];
    if (project.tracks[ownTrack].locked || original.kind != Clip::ClipKind::media)
        return false;

    Clip copy = original;
    // Done before the footage is measured, so the new length comes from the source stretch and not
    // from the slow-motion render.
    dropSmoothRender(copy, true);
    // Measured at the old speed, before the change. Four seconds of footage taken from 1× to 2×
    // then last 2 s, and later clips move 2 s earlier.
    const double footage = copy.sourceLength();
    change(copy);
    // std::clamp hands a NaN back unchanged, so that case is turned into the slowest speed first.
    copy.speed = std::isnan(copy.speed) ? minSpeed : std::clamp(copy.speed, minSpeed, maxSpeed);
    // A ramp needs two points to run between; an empty or one-point list is dropped.
    if (copy.speedCurve) {
        if (copy.speedCurve->size() > 1)
            copy.speedCurve = SpeedRamps::normalized(*copy.speedCurve);
        else
            copy.speedCurve.reset();
    }
    const double length = lengthOnFrames(project, copy, std::max(copy.durationFor(footage), minLength));
    copy.duration = length;
    halveLongFades(copy);
    // Worked out before the loop, because original refers to the list element that the loop
    // overwrites.
    const double delta = length - original.duration;

    for (const auto& [t, c] : members) {
        QList<Clip>& clips = project.tracks[t].clips;
        // The old end, read before this clip's duration changes. Clips starting at or after it all
        // move by the same delta, which keeps their gaps; a start a hair before it counts as well.
        const double end = clips[c].end();
        for (int i = 0; i < clips.size(); ++i)
            if (i != c && clips[i].start >= end - kSameInstant)
                clips[i].start += delta;
        // The edited clip is replaced whole, while a partner keeps its own footage and takes over
        // just the timing and pitch setting.
        if (t == ownTrack && c == ownIndex) {
            clips[c] = copy;
            continue;
        }
        Clip& partner = clips[c];
        dropSmoothRender(partner, false);
        partner.speed = copy.speed;
        partner.speedCurve = copy.speedCurve;
        partner.keepPitch = copy.keepPitch;
        partner.duration = copy.duration;
        halveLongFades(partner);
    }
    return true;
}

std::optional<QString> speedChangeName(const Project& before, const Project& after)
{
    // The pointers refer to clips inside `before` and are not kept past this call.
    QHash<QUuid, const Clip*> old;
    qsizetype beforeCount = 0, afterCount = 0;
    for (const Track& track : before.tracks)
        for (const Clip& clip : track.clips) {
            old.insert(clip.id, &clip);
            ++beforeCount;
        }
    for (const Track& track : after.tracks)
        afterCount += track.clips.size();
    bool speedChanged = false;
    for (const Track& track : after.tracks)
        for (const Clip& clip : track.clips) {
            const Clip* was = old.value(clip.id);
            if (was) {
                // A reversal or smooth render is named at the first clip that shows one. A plain
                // speed difference is merely noted, since a later clip may still show one of
                // those.
                if (was->reversedFrom != clip.reversedFrom)
                    return QStringLiteral("Reverse");
                if (was->smoothFrom != clip.smoothFrom)
                    return QStringLiteral("Smooth slow motion");
                if (was->speed != clip.speed || was->speedCurve != clip.speedCurve
                    || was->keepPitch != clip.keepPitch)
                    speedChanged = true;
            } else if (clip.name == u"Freeze frame" && afterCount > beforeCount) {
                // The larger clip count is required too, so swapping one clip for another of this
                // name is not taken for a freeze.
                return QStringLiteral("Freeze frame");
            }
        }
    if (speedChanged)
        return QStringLiteral("Adjust speed");
    return std::nullopt;
}

EditResult assign(EditorDocument& model, const QUuid& clipID, const QString& label,
    const std::function<QString(Project&)>& change, const QString& refusal)
{
    // The clip's own track, and the unlocked tracks of its linked partners, which follow its timing.
    QSet<QUuid> partners {clipID};
    if (const std::optional<Clip> self = model.clip(clipID); self && self->linkID)
        for (const Track& track : model.project().tracks)
            if (!track.locked)
                for (const Clip& c : track.clips)
                    if (c.linkID == self->linkID)
                        partners.insert(c.id);
    // Kept apart from the wider scope so that the test below looks at the clip's own track,
    // whatever else the edit takes in.
    const EditScope own = holdingClips({clipID});
    EditScope scope = holdingClips(partners);
    // Refused only when the clip's own track is shut out.
    if (own.shutOut(model.project()))
        scope = own;
    scope.refusal = refusal;
    const EditResult result = model.tryEdit(label, scope, change);
    showRefusal(model, result);
    return result;
}

} // namespace Retiming

namespace {

QString lengthText(double seconds)
{
    return QStringLiteral(": the clip is now ") + QString::asprintf("%.1f", seconds)
        + QStringLiteral(" s long.");
}

// A change for Retiming::assign: retime's change of the clip, refused with speedRefusal when the
// clip is missing, locked or not a media clip.
std::function<QString(Project&)> retimedBy(const QUuid& clipID, const std::function<void(Clip&)>& change)
{
    // The captures are by value because the returned function outlives this call.
    return [clipID, change](Project& p) {
        return Retiming::retime(p, clipID, change) ? QString() : Retiming::speedRefusal;
    };
}

} // namespace

EditResult setSpeed(EditorDocument& model, const QUuid& clipID, double speed)
{
    const EditResult result = Retiming::assign(
        model, clipID, Retiming::adjustLabel, retimedBy(clipID, [speed](Clip& c) { c.speed = speed; }));
    // Read back after the edit: a request for 200× is held to 100 by retime(), and the status
    // shows 100.
    if (const std::optional<Clip> clip = model.clip(clipID); clip && !result.refusedEdit())
        model.setStatus(
            QStringLiteral("Speed ") + Clip::fmt(clip->speed) + QChar(0x00D7) + lengthText(clip->duration));
    return result;
}

EditResult setRamp(EditorDocument& model, const QUuid& clipID, const std::optional<QList<SpeedPoint>>& points)
{
    const EditResult result = Retiming::assign(model, clipID, Retiming::adjustLabel,
        retimedBy(clipID, [&points](Clip& c) { c.speedCurve = points; }));
    // assign() has already shown the refusal; going on would overwrite it on the status line.
    if (result.refusedEdit())
        return result;
    if (!points) {
        model.setStatus(Retiming::rampRemoved);
        return result;
    }
    if (const std::optional<Clip> clip = model.clip(clipID))
        model.setStatus(
            SpeedRamps::name(clip->speedCurve).value_or(QStringLiteral("Ramp")) + lengthText(clip->duration));
    return result;
}

EditResult setKeepPitch(EditorDocument& model, const QUuid& clipID, bool on)
{
    return Retiming::assign(model, clipID, Retiming::adjustLabel, [&clipID, on](Project& p) {
        // Pitch does not alter any length, so the clips are set directly without retime().
        for (const auto& [t, c] : Retiming::group(p, clipID)) {
            Clip& clip = p.tracks[t].clips[c];
            // On is stored as no value and off as false, so switching back on leaves the same
            // state as a clip without the setting.
            if (on)
                clip.keepPitch.reset();
            else
                clip.keepPitch = false;
        }
        return QString();
    });
}

} // namespace tx
