// Cutting clips in two, deleting and duplicating the selected clip (a ripple delete closes up
// through ripple_delete.h), and keeping a track free of overlaps. Times are timeline seconds;
// pieces are made with Clip::slice (clip-local ranges).
#include "editor/clip_scope.h"
#include "editor/editor_model.h"
#include "editor/ripple_delete.h"
#include "editor/timecode.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <limits>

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
            if (!wanted || !(t > c.start + 0.02 && t < c.end() - 0.02)) {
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
    const bool onEdit
        = std::any_of(edits.begin(), edits.end(), [&](double e) { return std::abs(e - at) < 1e-9; });
    const double t = onEdit ? at : frameStart(at);
    QSet<QUuid> under;
    for (const Track& track : project_.tracks)
        for (const Clip& c : track.clips)
            if (at > c.start + 0.02 && at < c.end() - 0.02)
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
    if (!(t > target.start + 0.02 && t < target.end() - 0.02))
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
        std::vector<RippleDelete::Gap> gaps {{at->track, removed.end()}};
        next.tracks[at->track].clips.removeAt(at->clip);
        if (removed.linkID) {
            for (int i = 0; i < next.tracks.size(); ++i) {
                Track& track = next.tracks[i];
                const auto linked = [&](const Clip& c) { return c.linkID == removed.linkID; };
                // A track without a partner keeps its list shared with the project before the edit.
                if (!scope.allows(track) || std::none_of(track.clips.cbegin(), track.clips.cend(), linked))
                    continue;
                double end = -std::numeric_limits<double>::infinity();
                track.clips.removeIf([&](const Clip& c) {
                    if (!linked(c))
                        return false;
                    end = std::max(end, c.end());
                    return true;
                });
                if (i == at->track)
                    gaps.front().end = std::max(gaps.front().end, end);
                else if (std::isfinite(end))
                    gaps.push_back({i, end});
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

    Clip copy = *original;
    copy.id = QUuid::createUuid();
    copy.start = original->end();
    // A shared link would tie the copy to the original's partner (moves, trims, deletes).
    copy.linkID.reset();

    // A copy of footage counts as a cut of that footage; a copy of a title or solid is a new clip.
    // The copy would cut back or remove what lies under it: not on a locked track, and said.
    const Project before = project_;
    const EditResult result
        = shown(edit(copy.kind == Clip::ClipKind::media ? QStringLiteral("Cut") : QStringLiteral("Add clip"),
            onTrack(project_.tracks[at->track].id), [&](Project& next) {
                next.tracks[at->track].clips.append(copy);
                resolveOverlaps(next, at->track, copy.id);
            }));
    if (!result.refusedEdit())
        setSelection(Selection::clip(copy.id));
    if (result.changed)
        reportLosses(before, {copy.id}, QString());
    return result;
}

void EditorModel::resolveOverlaps(Project& project, int trackIndex, const QUuid& keep)
{
    Track& track = project.tracks[trackIndex];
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
        // Overlaps up to a millisecond are tolerated.
        if (c.end() <= kept.start + 0.001 || c.start >= kept.end() - 0.001) {
            clips.append(c);
            continue;
        }
        if (c.start < kept.start) {
            clips.append(c.slice(0, kept.start - c.start));
            if (c.end() > kept.end())
                clips.append(tail(c, kept.end() - c.start));
        } else if (c.end() > kept.end()) {
            Clip rest = c.slice(kept.end() - c.start, c.duration);
            rest.transitionIn.reset();
            clips.append(rest);
        }
    }
    clips.append(kept);
    sortByStart(clips);
    track.clips = std::move(clips);
}

} // namespace tx
