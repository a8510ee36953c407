#include "ui/timeline/drop_cuts.h"

#include "editor/editor_model.h"
#include "platform/sys/same_instant.h"

#include <algorithm>

namespace tx {

namespace {

// What `after` no longer holds of each clip of `before` outside `named`: each clip's span less the
// pieces of it left on its track (the piece that keeps its id, and the new ones within its span).
// Tracks keep their indices through the edit (new ones only come after the others), and a track
// whose list the edit did not touch is passed over. A gap no longer than the same instant is not a
// cut: no edit cuts a clip by so little (it tolerates overlaps that small), and the status line
// names none (EditLosses); a clip whose id is left, however short, was cut back, not removed.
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
                if (n.id == c.id
                    || (!old.contains(n.id) && !named.contains(n.id) && n.end() > c.start + kSameInstant
                        && n.start < c.end() - kSameInstant))
                    pieces.append(n);
            std::sort(
                pieces.begin(), pieces.end(), [](const Clip& a, const Clip& b) { return a.start < b.start; });
            double from = c.start;
            const auto gap = [&](double to) {
                if (to - from > kSameInstant)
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
    const EditorModel& model, const QUuid& id, double toStart, std::optional<int> trackIndex)
{
    const Project& project = model.project();
    const std::optional<Clip> found = model.clip(id);
    if (!found || (trackIndex && (*trackIndex < 0 || *trackIndex >= project.tracks.size())))
        return {};
    int from = -1;
    for (int t = 0; t < project.tracks.size() && from < 0; ++t)
        for (const Clip& c : project.tracks[t].clips)
            if (c.id == id)
                from = t;
    if (from < 0 || project.tracks[from].locked
        || (trackIndex
            && (project.tracks[*trackIndex].locked
                || project.tracks[from].kind != project.tracks[*trackIndex].kind)))
        return {};

    // The move itself, on a copy: the start where the model lands a dragged one, its partners
    // following and landing as they do in the move. A new track, empty, goes after the others here
    // wherever the gesture puts it, so that the tracks keep their indices; where it lies does not
    // change what the move cuts.
    const double start = model.movedStart(*found, toStart, EditorModel::EditSource::dragged);
    Project next = project;
    const int dest = trackIndex.value_or(int(next.tracks.size()));
    if (!trackIndex) {
        Track made;
        made.kind = project.tracks[from].kind;
        next.tracks.append(made);
    }
    QSet<QUuid> named;
    (void)EditorModel::moveOn(next, id, start, dest, named);
    return taken(project, next, named);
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
