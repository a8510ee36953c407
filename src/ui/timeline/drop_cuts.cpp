#include "ui/timeline/drop_cuts.h"

#include "editor/edit_time.h"
#include "editor/editor_model.h"
#include "editor/frame_grid.h"
#include "editor/linked_clips.h"

#include <algorithm>

namespace tx {

namespace {

// Gaps and slivers shorter than this are the document's own rounding, not a cut.
constexpr double kSliver = 1e-6;

// What `after` no longer holds of each clip of `before` outside `named`: each clip's span less the
// pieces of it left on its track (the piece that keeps its id, and the new ones within its span).
// Tracks keep their indices through the edit (new ones only come after the others), and a track
// whose list the edit did not touch is passed over.
QList<DropCuts::Stretch> taken(const Project& before, const Project& after, const QSet<QUuid>& named)
{
    QList<DropCuts::Stretch> out;
    for (int t = 0; t < before.tracks.size() && t < after.tracks.size(); ++t) {
        const QList<Clip>& was = before.tracks[t].clips;
        const QList<Clip>& now = after.tracks[t].clips;
        if (was.isSharedWith(now))
            continue;
        QSet<QUuid> old;
        for (const Clip& c : was)
            old.insert(c.id);
        for (const Clip& c : was) {
            if (named.contains(c.id))
                continue;
            QList<Clip> pieces;
            for (const Clip& n : now)
                if ((n.id == c.id || !old.contains(n.id)) && !named.contains(n.id)
                    && n.end() > c.start + kSliver && n.start < c.end() - kSliver)
                    pieces.append(n);
            std::sort(
                pieces.begin(), pieces.end(), [](const Clip& a, const Clip& b) { return a.start < b.start; });
            double from = c.start;
            const auto gap = [&](double to) {
                if (to - from > kSliver)
                    out.append({t, c.id, c.name, from, to, pieces.isEmpty()});
            };
            for (const Clip& piece : std::as_const(pieces)) {
                gap(piece.start);
                from = std::max(from, piece.end());
            }
            gap(c.end());
        }
    }
    return out;
}

} // namespace

QList<DropCuts::Stretch> DropCuts::ofPutting(
    const Project& project, const QList<Put>& put, const QSet<QUuid>& spared)
{
    Project next = project;
    QSet<QUuid> named = spared;
    for (const Put& p : put) {
        if (p.trackIndex < 0 || p.trackIndex >= next.tracks.size() || next.tracks[p.trackIndex].locked)
            return {};
        for (Track& track : next.tracks) {
            const QList<Clip>& clips = std::as_const(track.clips);
            const auto it = std::find_if(
                clips.cbegin(), clips.cend(), [&](const Clip& c) { return c.id == p.clip.id; });
            if (it != clips.cend()) {
                track.clips.removeAt(it - clips.cbegin());
                break;
            }
        }
        next.tracks[p.trackIndex].clips.append(p.clip);
        named.insert(p.clip.id);
    }
    for (const Put& p : put)
        EditorModel::makeRoom(next, p.trackIndex, p.clip.id, named);
    return taken(project, next, named);
}

QList<DropCuts::Stretch> DropCuts::ofMove(
    const EditorModel& model, const QUuid& id, double toStart, int trackIndex)
{
    const Project& project = model.project();
    const std::optional<Clip> found = model.clip(id);
    if (!found || trackIndex < 0 || trackIndex >= project.tracks.size())
        return {};
    int from = -1;
    for (int t = 0; t < project.tracks.size() && from < 0; ++t)
        for (const Clip& c : project.tracks[t].clips)
            if (c.id == id)
                from = t;
    if (from < 0 || project.tracks[from].locked
        || project.tracks[from].kind != project.tracks[trackIndex].kind)
        return {};

    // Where EditorModel::move lands a dragged start: an edit point it snapped to, else the nearest
    // frame boundary.
    Clip moved = *found;
    const double wanted = clampEditTime(toStart);
    const double snapped = model.snapping() ? model.snap(wanted, id, moved.duration) : wanted;
    moved.start
        = clampEditTime(snapped != wanted ? snapped : FrameGrid::nearest(wanted, project.settings.fps));
    const double delta = moved.start - found->start;

    // One linked clip per open track follows. A sound that follows settles where no other sound
    // is and so cuts nothing; a picture makes room as the clip does.
    QList<Put> put {{trackIndex, moved}};
    QSet<QUuid> spared;
    if (moved.linkID)
        for (int t = 0; t < project.tracks.size(); ++t) {
            const Track& track = project.tracks[t];
            const int i = track.locked ? -1 : LinkedClips::firstLinked(track, *moved.linkID, id);
            if (i < 0)
                continue;
            Clip partner = track.clips[i];
            spared.insert(partner.id);
            if (track.kind == TrackKind::audio)
                continue;
            partner.start = std::max(partner.start + delta, 0.0);
            put.append({t, partner});
        }
    return ofPutting(project, put, spared);
}

QList<DropCuts::Stretch> DropCuts::ofGhost(const Project& project, const Ghost& ghost, const MediaItem& item)
{
    if (ghost.trackIndex < 0 || ghost.trackIndex >= project.tracks.size())
        return {};
    if (project.tracks[ghost.trackIndex].kind != (item.hasVideo ? TrackKind::video : TrackKind::audio))
        return {};
    Clip clip;
    clip.mediaID = item.id;
    clip.name = item.name;
    clip.start = ghost.start;
    clip.duration = ghost.duration;
    return ofPutting(project, {{ghost.trackIndex, clip}}, {});
}

} // namespace tx
