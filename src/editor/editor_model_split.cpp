// Cutting clips in two, deleting and duplicating the selected clip (a ripple delete closes up
// through ripple_delete.h), and keeping a track free of overlaps. Times are timeline seconds;
// pieces are made with Clip::slice (clip-local ranges).
#include "editor/clip_scope.h"
#include "editor/editor_model.h"
#include "editor/linked_clips.h"
#include "editor/ripple_delete.h"
#include "editor/timecode.h"
#include "platform/sys/same_instant.h"

#include <QHash>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace tx {

namespace {

void sortByStart(QList<Clip>& clips)
{
    const auto byStart = [](const Clip& a, const Clip& b) { return a.start < b.start; };
    // A list in order already, the usual case, is not touched: a list shared with other copies of
    // the project stays shared instead of being copied clip by clip.
    if (std::is_sorted(clips.cbegin(), clips.cend(), byStart))
        return;
    std::stable_sort(clips.begin(), clips.end(), byStart);
}

// The piece of c after local time a as a clip of its own: a new identity and nothing leading in.
Clip tail(const Clip& c, double a)
{
    Clip piece = c.slice(a, c.duration);
    piece.id = QUuid::createUuid();
    piece.transitionIn.reset();
    return piece;
}

// Cuts back or removes whatever lies under the clip `keep` on the track (at `index` of its
// project), noting in *taken (when given) the stretch taken from each linked clip.
void resolveOn(Track& track, int index, const QUuid& keep, QList<LinkedClips::Taken>* taken)
{
    const auto k
        = std::find_if(track.clips.cbegin(), track.clips.cend(), [&](const Clip& c) { return c.id == keep; });
    if (k == track.clips.cend())
        return;
    const Clip kept = *k;

    QList<Clip> clips;
    clips.reserve(track.clips.size() + 1);
    for (const Clip& c : std::as_const(track.clips)) {
        if (c.id == keep)
            continue;
        QUuid after;
        const LinkedClips::Outcome outcome
            = LinkedClips::takeOut(c, kept.start, kept.end(), 0, clips, &after);
        if (taken && c.linkID && outcome != LinkedClips::Outcome::untouched)
            taken->append(
                {index, c.id, *c.linkID, std::max(c.start, kept.start), std::min(c.end(), kept.end()),
                    outcome == LinkedClips::Outcome::split ? std::optional<QUuid>(after) : std::nullopt});
    }
    clips.append(kept);
    sortByStart(clips);
    track.clips = std::move(clips);
}

} // namespace

int EditorModel::cut(Project& project, double t, const std::optional<QSet<QUuid>>& only)
{
    int count = 0;
    QHash<QUuid, QUuid> links; // old link -> the link shared by every right piece of that group
    for (Track& track : project.tracks) {
        if (track.locked)
            continue;
        QList<Clip> clips;
        clips.reserve(track.clips.size() + 1);
        for (const Clip& c : std::as_const(track.clips)) {
            const bool wanted = !only || only->contains(c.id);
            if (!wanted || !cutsInside(c, t)) {
                clips.append(c);
                continue;
            }
            const double local = t - c.start;
            Clip left = c.slice(0, local);
            Clip right = tail(c, local);
            // A fade belongs to the clip's outer edge: the cut itself must play as before.
            left.fadeOut.reset();
            right.fadeIn.reset();
            if (c.linkID) {
                auto it = links.find(*c.linkID);
                if (it == links.end())
                    it = links.insert(*c.linkID, QUuid::createUuid());
                right.linkID = *it;
            }
            clips.append(left);
            clips.append(right);
            ++count;
        }
        sortByStart(clips);
        track.clips = std::move(clips);
    }
    return count;
}

EditResult EditorModel::splitAtPlayhead()
{
    // On the frame grid: a dragged or scrubbed playhead may rest between frames, and the cut goes
    // where the frame the viewer shows begins, as the Blade tool's does. As there, a playhead right
    // on a clip's edge cuts nothing, even where the frame that holds it begins inside the clip. A
    // playhead on an edit point (as the next and previous edit keys leave it) cuts right there, so
    // that the other tracks are cut where that clip ends, on the grid or not.
    const double at = playhead();
    const std::vector<double> edits = editTimes();
    const auto edit = std::find_if(edits.begin(), edits.end(), [&](double e) { return sameInstant(e, at); });
    const double t = edit != edits.end() ? *edit : frameStart(at);
    QSet<QUuid> under;
    for (const Track& track : project_.tracks)
        for (const Clip& c : track.clips)
            if (cutsInside(c, at))
                under.insert(c.id);
    int n = 0;
    // cut() passes over locked tracks.
    const EditResult result = shown(tryEdit(QStringLiteral("Cut"), EditScope {}, [&](Project& next) {
        n = cut(next, t, under);
        return n < 1 ? QStringLiteral("Nothing to cut here. Move the playhead over a clip (not right on its "
                                      "edge), then press Split.")
                     : QString();
    }));
    if (!result.changed)
        return result;
    setStatus(QStringLiteral("Cut %1 clip%2 at %3.")
                  .arg(n)
                  .arg(n == 1 ? QString() : QStringLiteral("s"))
                  .arg(Timecode::string(t, int(project_.settings.fps))));
    return result;
}

EditResult EditorModel::blade(const QUuid& id, double t)
{
    const auto at = locate(id);
    if (!at)
        return EditResult::unchanged();
    if (project_.tracks[at->track].locked)
        return EditResult::refused(lockedRefusal);
    if (snapping_)
        t = snap(t);
    // A time at (or snapped onto) the clip's own edge cuts nothing, even where the frame that holds
    // it begins inside the clip.
    const Clip& target = project_.tracks[at->track].clips[at->clip];
    if (!cutsInside(target, t))
        return EditResult::unchanged();
    // On the frame grid, as a cut at the playhead typed as a timecode: the frame the viewer shows
    // at t begins the right piece.
    t = frameStart(t);
    QSet<QUuid> only {id};
    if (const std::optional<Clip> other = partner(id))
        only.insert(other->id);
    int n = 0;
    // cut() passes over locked tracks, and puts every unlocked one in time order as it goes (a
    // track of an older file may list its clips out of order): the scope is theirs.
    const EditResult result
        = edit(QStringLiteral("Cut"), unlockedTracks(), [&](Project& next) { n = cut(next, t, only); });
    if (n < 1)
        return EditResult::unchanged();
    setStatus(QStringLiteral("Cut at %1.").arg(Timecode::string(t, int(project_.settings.fps))));
    return result;
}

EditResult EditorModel::deleteSelected(bool ripple)
{
    const std::optional<QUuid> id = selection_.clipID();
    if (!id)
        return EditResult::unchanged();
    const auto at = locate(*id);
    if (!at)
        return EditResult::unchanged();
    if (project_.tracks[at->track].locked)
        return EditResult::refused(lockedRefusal);

    const Clip removed = project_.tracks[at->track].clips[at->clip];
    RippleDelete::Closed closed;
    // Every track counts, hidden ones too: a linked clip moves with its partner wherever it lies.
    const EditScope scope {};
    const EditResult result = edit(QStringLiteral("Delete clip"), scope, [&](Project& next) {
        std::vector<RippleDelete::Gap> gaps {{at->track, removed.start, removed.end()}};
        next.tracks[at->track].clips.removeAt(at->clip);
        if (removed.linkID) {
            for (int i = 0; i < next.tracks.size(); ++i) {
                Track& track = next.tracks[i];
                const auto linked = [&](const Clip& c) { return c.linkID == removed.linkID; };
                // A track without a partner keeps its list shared with the project before the edit.
                if (!scope.allows(track) || std::none_of(track.clips.cbegin(), track.clips.cend(), linked))
                    continue;
                double start = std::numeric_limits<double>::infinity();
                double end = -std::numeric_limits<double>::infinity();
                track.clips.removeIf([&](const Clip& c) {
                    if (!linked(c))
                        return false;
                    start = std::min(start, c.start);
                    end = std::max(end, c.end());
                    return true;
                });
                if (i == at->track)
                    gaps.front().end = std::max(gaps.front().end, end);
                else if (std::isfinite(end))
                    gaps.push_back({i, start, end});
            }
        }
        if (ripple)
            closed = RippleDelete::closeUp(next, gaps, removed.duration, scope);
    });
    if (result.changed) {
        setSelection(Selection::none());
        if (ripple)
            setStatus(RippleDelete::status(closed));
    }
    return result;
}

EditResult EditorModel::duplicateSelected()
{
    const std::optional<Clip> original = selectedClip();
    if (!original)
        return EditResult::unchanged();
    const auto at = locate(original->id);
    // The copy would cut back or remove what lies under it: not on a locked track, and said.
    if (project_.tracks[at->track].locked)
        return shown(EditResult::refused(lockedRefusal));

    Clip copy = *original;
    copy.id = QUuid::createUuid();
    copy.start = original->end();
    const double delta = copy.start - original->start;

    // A linked clip's partners are copied with it, by the same offset, as a moved clip's follow it
    // (LinkedClips::followers): the copies are a linked pair of their own, so the copy of a picture
    // has its own sound and never plays over another picture's.
    QList<LinkedClips::Follower> copies
        = LinkedClips::followers(project_, *original, LinkedClips::Gesture::duplicate);
    copy.linkID = copies.isEmpty() ? std::nullopt : std::optional<QUuid>(QUuid::createUuid());
    QSet<QUuid> named {copy.id};
    for (LinkedClips::Follower& f : copies) {
        f.clip.id = QUuid::createUuid();
        f.clip.start = std::max(f.clip.start + delta, 0.0);
        f.clip.linkID = copy.linkID;
        named.insert(f.clip.id);
    }

    // A copy of footage counts as a cut of that footage; a copy of a title or solid is a new clip.
    // Its own track (unlocked) and the unlocked tracks of its partners and of the sound of the
    // pictures it cuts back.
    const EditScope scope = unlockedTracks();
    const Project before = project_;
    QStringList resettled; // where a copied sound found room, for the status line
    const EditResult result
        = shown(edit(copy.kind == Clip::ClipKind::media ? QStringLiteral("Cut") : QStringLiteral("Add clip"),
            scope, [&](Project& next) {
                next.tracks[at->track].clips.append(copy);
                makeRoom(next, at->track, copy.id, named);
                // Tracks are only ever added after the others: the indices stay good.
                for (const LinkedClips::Follower& f : std::as_const(copies))
                    if (const QString s = LinkedClips::land(next, f.track, f.clip, named); !s.isEmpty())
                        resettled << s;
            }));
    if (!result.refusedEdit())
        setSelection(Selection::clip(copy.id));
    if (result.changed)
        reportLosses(before, named, resettled.join(u' '));
    return result;
}

void EditorModel::resolveOverlaps(Project& project, int trackIndex, const QUuid& keep)
{
    resolveOn(project.tracks[trackIndex], trackIndex, keep, nullptr);
}

void EditorModel::makeRoom(Project& project, int trackIndex, const QUuid& keep, const QSet<QUuid>& spared)
{
    QList<LinkedClips::Taken> taken;
    const bool pictures = project.tracks[trackIndex].kind == TrackKind::video;
    resolveOn(project.tracks[trackIndex], trackIndex, keep, pictures ? &taken : nullptr);
    QSet<QUuid> own = spared;
    own.insert(keep);
    LinkedClips::cutPartners(project, taken, own);
}

} // namespace tx
