/*
 * Freezes, reverses and smoothly slows clips by rendering a new media file and pointing the
 * timeline at it. Each operation checks the clip, starts a SpeedRender job and returns at once;
 * the project changes later, in the job's callback, through Retiming::assign. Since the user can
 * go on editing meanwhile, the callbacks hold copies and ids rather than references, and look the
 * clip up again before changing it. Reversal and slow motion also keep a row in the model's
 * conversions, whose id doubles as the job id. What a clip played before is stored in its
 * reversedFrom or smoothFrom, which is how both can be undone without rendering.
 */
#include "tools/speed/speed_tools.h"

#include "editor/editor_model.h"
#include "editor/refusal.h"
#include "platform/sys/same_instant.h"
#include "tools/speed/retiming.h"

#include <QImageReader>
#include <QPointer>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace tx {

namespace {

QString mediaPath(const MediaItem& item)
{
    return item.url.toLocalFile();
}

const QString freezeLabel = QStringLiteral("Freeze frame");
const QString reverseLabel = QStringLiteral("Reverse");
const QString smoothLabel = QStringLiteral("Smooth slow motion");

EditResult refuse(EditorModel& model, const QString& why)
{
    const EditResult refused = EditResult::refused(why);
    showRefusal(model, refused);
    return refused;
}

// A clip that can't be located counts as not locked, so callers have to deal with a missing clip
// themselves.
bool onLockedTrack(const EditorModel& model, const QUuid& clipID)
{
    const auto at = model.locate(clipID);
    return at && model.project().tracks[at->track].locked;
}

// The conversion rows a render shows in the media bin.
QUuid addRow(EditorModel& model, const QString& what)
{
    // The row's label is passed off as a local path because a Conversion is built from a URL.
    // fromLocalFile takes the text literally, so a "#" or "?" in a clip name isn't parsed as part
    // of a URL.
    Conversion row(QUrl::fromLocalFile(QStringLiteral("/") + what));
    QList<Conversion> rows = model.conversions();
    rows.append(row);
    model.setConversions(rows);
    return row.id;
}

// Works on a copy of the list and hands the whole list back, so the change goes through
// setConversions. The row is found by id because others may have come or gone since; when it is
// gone, nothing is set.
void changeRow(EditorModel& model, const QUuid& id, const std::function<void(Conversion&)>& change)
{
    QList<Conversion> rows = model.conversions();
    for (Conversion& row : rows)
        if (row.id == id) {
            change(row);
            model.setConversions(rows);
            return;
        }
}

void removeRow(EditorModel& model, const QUuid& id)
{
    QList<Conversion> rows = model.conversions();
    rows.removeIf([&id](const Conversion& row) { return row.id == id; });
    model.setConversions(rows);
}

// The returned function can outlive this call and even the model, so it holds a QPointer and the
// row's id, and does nothing once the model is destroyed.
SpeedRender::Progress rowProgress(EditorModel& model, const QUuid& row)
{
    return [m = QPointer<EditorModel>(&model), row](double p) {
        if (m)
            changeRow(*m, row, [p](Conversion& c) { c.progress = p; });
    };
}

// A render that failed keeps its message in its row; one the user stopped takes its row away.
bool endRow(EditorModel& model, const QUuid& row, const SpeedRender::Result& result)
{
    // Returns true only when there is a file to use. A stop is told from a failure by comparing
    // the message with stoppedText, so that text must reach here unchanged.
    if (result.done()) {
        removeRow(model, row);
        return true;
    }
    if (result.why == SpeedRender::stoppedText)
        removeRow(model, row);
    else
        changeRow(model, row, [&result](Conversion& c) { c.error = result.why; });
    return false;
}

// Both flags are needed: a freeze frame's still has hasVideo set as well as isImage, and sound
// alone has no picture to freeze or slow.
bool isMovie(const std::optional<MediaItem>& item)
{
    return item && item->hasVideo && !item->isImage;
}

} // namespace

namespace SpeedTools {

// The selected clip wins if it qualifies, even on a locked or hidden track; freezeFrame then
// refuses the locked one with its own message instead of quietly freezing another clip. Otherwise
// the first match in track order is taken, passing over locked and hidden tracks.
std::optional<Clip> freezeTarget(const EditorModel& model)
{
    const double t = model.playheadFrame(); // the frame the viewer shows
    const Project& project = model.project();
    auto qualifies = [&](const Clip& c) {
        return c.kind == Clip::ClipKind::media && c.contains(t) && isMovie(project.mediaItem(c.mediaID));
    };
    if (const std::optional<Clip> selected = model.selectedClip(); selected && qualifies(*selected))
        return selected;
    for (const Track& track : project.tracks) {
        if (track.kind != TrackKind::video || track.locked || track.hidden)
            continue;
        for (const Clip& clip : track.clips)
            if (qualifies(clip))
                return clip;
    }
    return std::nullopt;
}

// Opens a gap of `length` seconds at t and puts the still in it. With a clip from 10 to 14, t = 12
// and length 3, the first part ends at 12, the still runs from 12 to 15 and the rest plays from 15
// to 17. Returns the new clip's id, or nothing, with the project untouched, when the clip is gone
// or t lies outside it.
std::optional<QUuid> insertFreeze(
    Project& project, const QUuid& clipID, double t, const MediaItem& still, double length)
{
    const QList<std::pair<int, int>> members = Retiming::group(project, clipID);
    if (members.isEmpty())
        return std::nullopt;
    const int ownTrack = members.front().first;
    // A copy, because the cut and the moves below change the clip and its list, while the still
    // needs the original start and look.
    const Clip c = project.tracks[ownTrack].clips[members.front().second];
    // Written as a negated "inside" test so that a NaN time is turned away too.
    if (!(t > c.start - kSameInstant && t < c.end() + kSameInstant))
        return std::nullopt;
    // No clip is split within 0.02 s of its edge: freezing there would leave the still over that
    // sliver of the clip, so the freeze goes to the edge itself and the rest moves after it.
    if (t - c.start <= 0.02)
        t = c.start;
    else if (c.end() - t <= 0.02)
        t = c.end();

    // The members' ids and tracks are gathered before the cut, since splitting clips can make the
    // index pairs in `members` stale.
    QSet<QUuid> ids;
    QSet<int> tracks;
    for (const auto& [tr, ci] : members) {
        ids.insert(project.tracks[tr].clips[ci].id);
        tracks.insert(tr);
    }
    EditorModel::cut(project, t, ids);
    // Everything from t onwards on the group's tracks moves, not just the group, so later clips
    // keep their distance; other tracks stay put. The tolerance catches pieces whose start is a
    // rounding error before t.
    for (int tr : std::as_const(tracks))
        for (Clip& clip : project.tracks[tr].clips)
            if (clip.start >= t - kSameInstant)
                clip.start += length;
    const bool known = std::any_of(project.media.cbegin(), project.media.cend(),
        [&still](const MediaItem& m) { return m.id == still.id; });
    if (!known)
        project.media.append(still);

    Clip frozen;
    frozen.mediaID = still.id;
    frozen.name = QStringLiteral("Freeze frame");
    frozen.start = t;
    frozen.inPoint = 0;
    frozen.duration = length;
    frozen.transform = c.transform;
    frozen.effects = c.effects;
    frozen.blend = c.blend;
    frozen.key = c.key;
    frozen.mask = c.mask;
    frozen.flipX = c.flipX;
    // Keys are timed from the clip's start, and the still starts t - c.start later than the clip
    // did. For a clip at 10 frozen at 12 the shift is -2, which keeps the animation at the same
    // place on the timeline.
    frozen.shiftKeys(-(t - c.start));
    QList<Clip>& clips = project.tracks[ownTrack].clips;
    clips.append(frozen);
    // The still was appended at the end, so the track is put back in order of start time.
    std::stable_sort(
        clips.begin(), clips.end(), [](const Clip& a, const Clip& b) { return a.start < b.start; });
    return frozen.id;
}

// Points the clip at its rendered file and remembers what it played before. A reversal also takes
// along the group members that play the same media from the same in point; slow motion changes the
// clip alone.
void swapToRender(Project& project, const QUuid& clipID, const MediaItem& media, bool reversed,
    const std::optional<QString>& smoothMode)
{
    const QList<std::pair<int, int>> members = Retiming::group(project, clipID);
    if (members.isEmpty())
        return;
    // Has to be a copy: the loop overwrites the clip's own mediaID and inPoint, and the members
    // after it are still compared with the old values.
    const Clip c = project.tracks[members.front().first].clips[members.front().second];
    const bool known = std::any_of(project.media.cbegin(), project.media.cend(),
        [&media](const MediaItem& m) { return m.id == media.id; });
    if (!known)
        project.media.append(media);
    for (const auto& [t, i] : members) {
        Clip& p = project.tracks[t].clips[i];
        if (p.mediaID != c.mediaID || !sameInstant(p.inPoint, c.inPoint) || (smoothMode && p.id != c.id))
            continue;
        // Saved before the fields below are overwritten; this is what undoing goes back to.
        const MediaRef r {p.mediaID, p.inPoint, p.speed, p.speedCurve};
        if (reversed) {
            p.reversedFrom = r;
        } else {
            p.smoothFrom = r;
            p.smooth = smoothMode;
            // The slow motion is already in the rendered frames, so the clip plays them at normal
            // speed: 2 s of source at speed 0.5 became a 4 s file that fills the same 4 s. A
            // reversed file keeps the source's pace, so that branch leaves speed alone.
            p.speed = 1;
            p.speedCurve.reset();
        }
        p.mediaID = media.id;
        // The rendered file begins with the clip's own stretch, not with the start of the source.
        p.inPoint = 0;
    }
}

void unsmooth(Clip& clip)
{
    if (!clip.smoothFrom)
        return;
    // Copied out first, as smoothFrom is reset below. If the clip was reversed before it was
    // slowed, this leads back to the reversed file and reversedFrom stays set.
    const MediaRef from = *clip.smoothFrom;
    clip.mediaID = from.mediaID;
    clip.inPoint = from.inPoint;
    clip.speed = from.speed;
    clip.speedCurve = from.speedCurve;
    clip.smoothFrom.reset();
    clip.smooth.reset();
}

} // namespace SpeedTools

EditResult freezeFrame(EditorModel& model, double length, const SpeedRender::Setup& setup)
{
    const std::optional<Clip> target = SpeedTools::freezeTarget(model);
    const std::optional<MediaItem> item = target ? model.project().mediaItem(target->mediaID) : std::nullopt;
    if (!target || !item)
        return refuse(model, SpeedTools::freezeRefusal);
    if (onLockedTrack(model, target->id))
        return refuse(model, EditorModel::lockedRefusal);
    // Fixed now and captured by the callback, so the still lands where the user asked even if the
    // playhead moves while the frame is read.
    const double t = model.playheadFrame(); // the frame the viewer shows
    // Turns timeline time into source time through the clip's speed: an inPoint of 5 and a
    // sourceTime of 1 give second 6 of the source.
    const double footage = target->inPoint + target->sourceTime(t - target->start);
    const QString grabbing = QStringLiteral("Grabbing the frame\u2026");
    model.setStatus(grabbing);
    SpeedRender::still(
        mediaPath(*item), footage, item->name,
        [m = QPointer<EditorModel>(&model), source = *item, clipID = target->id, t, length, grabbing](
            const SpeedRender::Result& result) {
            if (!m)
                return;
            if (!result.done()) {
                // The status is cleared only if it is still this job's text, so a newer message
                // isn't wiped.
                if (m->status() == grabbing)
                    m->setStatus(QString());
                m->alert(QStringLiteral("Couldn't make the freeze frame"), result.why);
                return;
            }
            MediaItem still;
            still.url = QUrl::fromLocalFile(*result.file);
            still.name = source.name + QStringLiteral(" freeze frame");
            // The media item's own duration; the clip on the timeline gets `length` instead.
            still.duration = 5;
            still.hasVideo = true;
            still.isImage = true;
            const QSize size = QImageReader(*result.file).size();
            still.size = size.isValid() ? SizeD {double(size.width()), double(size.height())} : source.size;
            std::optional<QUuid> id;
            // Captures by reference, including `id`, which is read straight after assign returns.
            // An empty string means the edit went through; other text is the reason it was
            // refused.
            const auto freeze = [&](Project& p) {
                id = SpeedTools::insertFreeze(p, clipID, t, still, length);
                return id ? QString() : QStringLiteral("That clip moved. Try Freeze Frame again.");
            };
            if (Retiming::assign(*m, clipID, freezeLabel, freeze, EditorModel::lockedRefusal).refusedEdit()
                || !id)
                return;
            m->setSelection(Selection::clip(*id));
            m->setStatus(QStringLiteral("Froze the frame for ") + Clip::fmt(length)
                + QStringLiteral(" s. Drag its right edge to make the freeze longer or shorter."));
        },
        setup);
    // Nothing has changed yet; a later failure reaches the user through the alert, not through
    // this result.
    return EditResult::unchanged();
}

EditResult reverseClip(EditorModel& model, const QUuid& clipID, const SpeedRender::Setup& setup)
{
    const std::optional<Clip> clip = model.clip(clipID);
    if (!clip || clip->kind != Clip::ClipKind::media)
        return EditResult::unchanged();
    if (onLockedTrack(model, clipID))
        return refuse(model, EditorModel::lockedRefusal);
    // Slow motion may sit on top of a reversal but not the other way round. While smoothFrom is
    // set, mediaID names the slowed render, and reversing would swap the media underneath that
    // saved reference.
    if (clip->smoothFrom) {
        const EditResult refused = EditResult::refused(QStringLiteral("Turn off smooth slow motion first"));
        showRefusal(model, refused, RefusalShown::alert,
            QStringLiteral(
                "Reverse works on the original footage. Set Smooth slow motion to Off, reverse the "
                "clip, then turn it back on."));
        return refused;
    }
    if (clip->reversedFrom) {
        // Only media and in point go back. Reversing didn't touch the speed, so a speed set while
        // the clip was reversed is kept.
        const auto forwards = [&clipID](Project& next) {
            for (const auto& [t, i] : Retiming::group(next, clipID)) {
                Clip& p = next.tracks[t].clips[i];
                if (!p.reversedFrom)
                    continue;
                p.mediaID = p.reversedFrom->mediaID;
                p.inPoint = p.reversedFrom->inPoint;
                p.reversedFrom.reset();
            }
            return QString();
        };
        const EditResult result
            = Retiming::assign(model, clipID, reverseLabel, forwards, EditorModel::lockedRefusal);
        if (!result.refusedEdit())
            model.setStatus(clip->name + QStringLiteral(" plays forwards again."));
        return result;
    }
    const std::optional<MediaItem> item = model.project().mediaItem(clip->mediaID);
    // Only stills are turned away, so a clip with sound alone can be reversed too.
    if (!item || item->isImage)
        return EditResult::unchanged();
    // The row's id is also passed as the job, which lets a Stop on the row reach the render.
    const QUuid row = addRow(model, clip->name + QStringLiteral(" (reversing)"));
    model.setStatus(QStringLiteral("Reversing ") + clip->name
        + QStringLiteral(" with the built-in converter\u2026 (saved in Videos \u203A Tavrix Converted)"));
    SpeedRender::reverse(
        mediaPath(*item), clip->inPoint, clip->sourceLength(), item->hasAudio, rowProgress(model, row),
        [m = QPointer<EditorModel>(&model), row, source = *item, c = *clip](
            const SpeedRender::Result& result) {
            if (!m)
                return;
            if (!endRow(*m, row, result)) {
                if (result.why != SpeedRender::stoppedText)
                    m->alert(QStringLiteral("Couldn't reverse ") + c.name, result.why);
                return;
            }
            const std::optional<MediaItem> media
                = SpeedRender::mediaItem(*result.file, source.name + QStringLiteral(" (reversed)"));
            // The clip may have been deleted during the render, so it is looked up again by id.
            if (!media || !m->clip(c.id))
                return;
            const auto swap = [&](Project& next) {
                SpeedTools::swapToRender(next, c.id, *media, true, std::nullopt);
                return QString();
            };
            if (Retiming::assign(*m, c.id, reverseLabel, swap, EditorModel::lockedRefusal).refusedEdit())
                return;
            m->setStatus(c.name + QStringLiteral(" now plays backwards. Press Reverse again to undo it."));
        },
        setup, row);
    return EditResult::unchanged();
}

// No mode turns slow motion off. With a mode, a clip that is already smooth is first put back to
// its source, so the new render starts from that footage and speed rather than from an earlier
// render. The result tells only of that step back, not of the render.
EditResult smoothSlowMotion(EditorModel& model, const QUuid& clipID, const std::optional<QString>& mode,
    const SpeedRender::Setup& setup)
{
    const std::optional<Clip> found = model.clip(clipID);
    if (!found || found->kind != Clip::ClipKind::media)
        return EditResult::unchanged();
    if (onLockedTrack(model, clipID))
        return refuse(model, EditorModel::lockedRefusal);
    EditResult result = EditResult::unchanged();
    if (!mode || found->smoothFrom) {
        // The indices stay valid inside `back` because nothing edits the project between here and
        // assign.
        const auto at = model.locate(clipID);
        const auto back = [&at](Project& next) {
            if (at)
                SpeedTools::unsmooth(next.tracks[at->track].clips[at->clip]);
            return QString();
        };
        result = Retiming::assign(model, clipID, smoothLabel, back, EditorModel::lockedRefusal);
        if (!mode) {
            model.setStatus(QStringLiteral("Smooth slow motion off."));
            return result;
        }
    }
    // Read again, since `found` may still describe the clip before unsmooth gave it back its media
    // and speed.
    const std::optional<Clip> clip = model.clip(clipID);
    const std::optional<MediaItem> item = clip ? model.project().mediaItem(clip->mediaID) : std::nullopt;
    // Needs a movie at one constant speed below normal. The negated comparison refuses a NaN speed
    // as well.
    if (!clip || !(clip->speed < 0.999) || clip->hasRamp() || !isMovie(item))
        return refuse(model, SpeedTools::smoothRefusal);
    const QUuid row = addRow(model, clip->name + QStringLiteral(" (smooth slow motion)"));
    model.setStatus(*mode == u"flow"
            ? QStringLiteral("Rendering optical-flow slow motion for ") + clip->name
                + QStringLiteral(". This one takes a while\u2026")
            : QStringLiteral("Rendering smooth slow motion for ") + clip->name + QStringLiteral("\u2026"));
    // Clamped while still 64-bit, so that narrowing to int can't overflow, and kept at 1 or more.
    const int fps = int(std::clamp<std::int64_t>(model.project().settings.fps, 1, 1000));
    SpeedRender::smooth(
        mediaPath(*item), clip->inPoint, clip->sourceLength(), clip->speed, fps, *mode,
        item->hasAudio && !clip->muted, rowProgress(model, row),
        [m = QPointer<EditorModel>(&model), row, source = *item, c = *clip, mode = *mode](
            const SpeedRender::Result& result) {
            if (!m)
                return;
            if (!endRow(*m, row, result)) {
                if (result.why != SpeedRender::stoppedText)
                    m->alert(QStringLiteral("Couldn't render smooth slow motion"), result.why);
                return;
            }
            const std::optional<MediaItem> media
                = SpeedRender::mediaItem(*result.file, source.name + QStringLiteral(" (slow motion)"));
            const std::optional<Clip> now = m->clip(c.id);
            // The file was rendered for c.speed, so it no longer fits if the speed was changed
            // meanwhile. If another render got there first, smoothFrom is set, and swapping again
            // would save that render as the footage to go back to.
            if (!media || !now || std::abs(now->speed - c.speed) >= 1e-9 || now->smoothFrom)
                return;
            const auto swap = [&](Project& next) {
                SpeedTools::swapToRender(next, c.id, *media, false, mode);
                return QString();
            };
            if (Retiming::assign(*m, c.id, smoothLabel, swap, EditorModel::lockedRefusal).refusedEdit())
                return;
            m->setStatus(QStringLiteral("Smooth slow motion is on for ") + c.name + u'.');
        },
        setup, row);
    return result;
}

} // namespace tx
