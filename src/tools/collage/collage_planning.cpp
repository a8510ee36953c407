// The planning half of the collage engine: which clips fill the boxes, and stacking a run of
// clips onto the tracks above its first one.
#include "tools/collage/collage_engine.h"

#include "platform/sys/same_instant.h"

#include <algorithm>
#include <limits>

namespace tx {
namespace CollageEngine {

namespace {

// Both names are copied beside the id so the summary can be written without looking the clip up
// again.
struct Noted {
    QUuid id;
    QString clipName;
    QString trackName;
};

// The first clip with the id on a video track, with its track; hidden and locked tracks included.
std::optional<std::pair<Clip, int>> onVideoTrack(const Project& project, const QUuid& id)
{
    for (int t = 0; t < project.tracks.size(); ++t) {
        const Track& track = project.tracks[t];
        if (track.kind != TrackKind::video)
            continue;
        for (const Clip& clip : track.clips)
            if (clip.id == id)
                return std::make_pair(clip, t);
    }
    return std::nullopt;
}

// Gives the track's present position, or -1 when no track has the id. An index goes stale once a
// track is inserted above it, so stackOnTracks remembers ids and asks here again.
int trackIndex(const Project& project, const QUuid& trackID)
{
    for (int t = 0; t < project.tracks.size(); ++t)
        if (project.tracks[t].id == trackID)
            return t;
    return -1;
}

// The sort is stable: clips with equal starts keep the order they had in the list.
void sortByStart(QList<Clip>& clips)
{
    std::stable_sort(
        clips.begin(), clips.end(), [](const Clip& a, const Clip& b) { return a.start < b.start; });
}

} // namespace

// Titles never fill a box. A colour clip does unless it is called backgroundName, so the name
// alone decides whether it is left out.
bool usable(const Clip& clip)
{
    switch (clip.kind) {
    case Clip::ClipKind::title:
        return false;
    case Clip::ClipKind::media:
        return true;
    case Clip::ClipKind::color:
        return clip.name != backgroundName;
    }
    return false;
}

// Tries two sources in turn. Two or more usable clips under the playhead win, and the selection is
// then ignored. Otherwise one clip is the anchor, the selected one if usable or else the single
// clip under the playhead, and later clips of its track fill the remaining boxes. Nothing is moved
// here; stackOnTracks does that from the ids.
std::optional<Plan> plan(
    const Project& project, double playhead, const std::optional<QUuid>& selected, qsizetype boxes)
{
    // Under the playhead, bottom track first.
    QList<Noted> noted;
    const EditScope scope = stackingScope();
    // Index 0 is the top track, so counting down gives the bottom track the first box.
    for (qsizetype t = project.tracks.size() - 1; t >= 0; --t) {
        const Track& track = project.tracks[t];
        if (!scope.allows(track))
            continue;
        for (const Clip& clip : track.clips)
            if (clip.contains(playhead) && usable(clip)) {
                // One clip per track is enough: the break keeps overlapping clips of one track
                // from taking two boxes.
                noted.append({clip.id, clip.name, track.name});
                break;
            }
    }

    if (noted.size() >= 2) {
        Plan p;
        p.mode = Plan::Mode::stacked;
        // With five clips noted and three boxes, kept is 3 and the summary adds that 2 more are
        // left. A negative box count is treated as 0.
        const qsizetype kept = std::min(noted.size(), std::max<qsizetype>(boxes, 0));
        QStringList entries;
        for (qsizetype i = 0; i < kept; ++i) {
            p.clipIDs.append(noted[i].id);
            entries.append(
                noted[i].trackName + QStringLiteral(" (") + noted[i].clipName + QStringLiteral(")"));
        }
        p.summary = QStringLiteral("Uses the ") + QString::number(kept)
            + QStringLiteral(" clips under the playhead, bottom track first: ")
            + entries.join(QStringLiteral(", ")) + QStringLiteral(".");
        if (noted.size() > kept)
            p.summary += QStringLiteral(" ") + QString::number(noted.size() - kept)
                + QStringLiteral(" more are left as they are.");
        return p;
    }

    std::optional<std::pair<Clip, int>> anchor;
    // A selected clip that is a title, or is on no video track, leaves the anchor empty, so the
    // single clip under the playhead can still be used.
    if (selected)
        if (const auto found = onVideoTrack(project, *selected); found && usable(found->first))
            anchor = found;
    if (!anchor && noted.size() == 1)
        anchor = onVideoTrack(project, noted.first().id);
    if (!anchor)
        return std::nullopt;
    const Clip& first = anchor->first;
    const Track& track = project.tracks[anchor->second];
    // A locked track ends the search here, even when another clip is under the playhead, because
    // the clips of the run would have to be taken off it.
    if (track.locked)
        return std::nullopt;

    // A clip may end where another starts, to the same instant. The anchor itself is left out by
    // id: one shorter than the same instant starts after its own end less that instant and would
    // otherwise fill a second box.
    QList<Clip> run;
    for (const Clip& clip : track.clips)
        if (clip.id != first.id && clip.start >= first.end() - kSameInstant && usable(clip))
            run.append(clip);
    sortByStart(run);
    // Cut only after sorting, so the earliest followers are the ones kept. The anchor has one box
    // already: four boxes leave room for three more.
    run = run.mid(0, std::max<qsizetype>(boxes - 1, 0));

    Plan p;
    p.mode = Plan::Mode::fromOneTrack;
    p.clipIDs.append(first.id);
    for (const Clip& clip : run)
        p.clipIDs.append(clip.id);
    if (run.isEmpty()) {
        p.summary = QStringLiteral("Uses ") + first.name + QStringLiteral(" on ") + track.name
            + QStringLiteral(
                ". Only one clip was found: stack more clips on the tracks above it to fill the other "
                "boxes.");
    } else {
        p.summary = QStringLiteral("Uses ") + first.name + QStringLiteral(" and the ")
            + QString::number(run.size()) + QStringLiteral(" clip")
            + (run.size() == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" after it on ")
            + track.name + QStringLiteral(". They're stacked on tracks above it, all starting where ")
            + first.name + QStringLiteral(" starts.");
    }
    return p;
}

// Searches tracks of every kind, unlike onVideoTrack. The pair is track index, then clip index,
// and holds only until tracks or clips are inserted or removed.
std::optional<std::pair<int, int>> locate(const Project& project, const QUuid& id)
{
    for (int t = 0; t < project.tracks.size(); ++t) {
        const QList<Clip>& clips = project.tracks[t].clips;
        for (int c = 0; c < clips.size(); ++c)
            if (clips[c].id == id)
                return std::make_pair(t, c);
    }
    return std::nullopt;
}

// Clips that merely touch the range do not block it: a clip from 2 to 5 leaves 5 to 8 free, as its
// end is not past 5 by more than kSameInstant. Clips in ignoring never block.
bool free(const Track& track, double from, double to, const QSet<QUuid>& ignoring)
{
    return std::none_of(track.clips.begin(), track.clips.end(), [&](const Clip& clip) {
        return !ignoring.contains(clip.id) && clip.start < to - kSameInstant
            && clip.end() > from + kSameInstant;
    });
}

// Only builds the track; the caller inserts it. Without a name it takes one more than the largest
// whole number ending a video track's name: "Video 1" and "Video 3" give "Video 4", and with no
// such number it is "Video 1".
Track newVideoTrack(const Project& project, const std::optional<QString>& name)
{
    Track track;
    track.kind = TrackKind::video;
    if (name) {
        track.name = *name;
        return track;
    }
    std::optional<qlonglong> largest;
    for (const Track& t : project.tracks) {
        if (t.kind != TrackKind::video)
            continue;
        const QStringList pieces = t.name.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (pieces.isEmpty())
            continue;
        bool ok = false;
        const qlonglong n = pieces.last().toLongLong(&ok, 10);
        if (ok && (!largest || n > *largest))
            largest = n;
    }
    track.name = QStringLiteral("Video ") + QString::number(largest ? *largest + 1 : 1);
    return track;
}

// A clip whose media item is not found counts as moving, so its duration is left alone.
bool isStill(const Clip& clip, const Project& project)
{
    if (clip.kind == Clip::ClipKind::color)
        return true;
    const std::optional<MediaItem> item = project.mediaItem(clip.mediaID);
    return item && item->isImage;
}

// Moves every clip after the first to the anchor's start, each on a track above the previous one.
// The ids come back unchanged, and an id that is not found is skipped.
QList<QUuid> stackOnTracks(const QList<QUuid>& ids, Project& project)
{
    if (ids.isEmpty())
        return ids;
    const auto anchorAt = locate(project, ids.first());
    if (!anchorAt)
        return ids;
    // A copy, because the clip and track lists are changed below and a reference into them could
    // dangle.
    const Clip anchor = project.tracks[anchorAt->first].clips[anchorAt->second];
    const QUuid anchorTrack = project.tracks[anchorAt->first].id;
    // Measured over the whole run before anything moves, so every still is stretched to the same
    // length.
    double longest = anchor.duration;
    for (const QUuid& id : ids)
        if (const auto at = locate(project, id))
            longest = std::max(longest, project.tracks[at->first].clips[at->second].duration);

    // Each clip goes above the one before it, so the run reads upwards in its order and the new
    // tracks stack in the order they are numbered.
    QUuid lastTrack = anchorTrack;
    for (qsizetype i = 1; i < ids.size(); ++i) {
        const auto at = locate(project, ids[i]);
        if (!at)
            continue;
        Clip clip = project.tracks[at->first].clips.takeAt(at->second);
        // Kept for the linked clips below: an anchor at 4 and a clip at 10 give a shift of -6.
        const double shift = anchor.start - clip.start;
        clip.start = anchor.start;
        // Stretched before the search for a track, so the room tested is the room the longer still
        // will take.
        if (isStill(clip, project))
            clip.duration = longest;

        // The index of the last track used moves as tracks are inserted above it.
        const int below = trackIndex(project, lastTrack);
        int chosen = -1;
        // Starts just above the last track used and climbs, taking the nearest track with room.
        for (int t = below - 1; t >= 0; --t) {
            const Track& track = project.tracks[t];
            if (stackingScope().allows(track) && free(track, anchor.start, clip.end())) {
                chosen = t;
                break;
            }
        }
        if (chosen < 0) {
            // Inserting at below pushes the last track down by one: with that track at 2, the new
            // one becomes 2 and the old one 3.
            project.tracks.insert(below, newVideoTrack(project));
            chosen = below;
        }
        lastTrack = project.tracks[chosen].id;
        QList<Clip>& dest = project.tracks[chosen].clips;
        dest.append(clip);
        sortByStart(dest);

        // Linked clips, such as a clip's sound, follow by the same shift. On each unlocked track
        // only the first linked clip is considered, and it stays where it is when its new place is
        // taken.
        if (clip.linkID) {
            for (Track& track : project.tracks) {
                if (track.locked)
                    continue;
                for (Clip& other : track.clips) {
                    if (other.id == clip.id || other.linkID != clip.linkID)
                        continue;
                    // The clip ignores itself, or a short shift would collide with its own old
                    // position.
                    if (free(track, other.start + shift, other.end() + shift, {other.id}))
                        other.start = std::max(0.0, other.start + shift);
                    break;
                }
            }
        }
    }

    // The anchor stays on its track, so a still there may grow only up to the next clip. It is
    // located again because inserted tracks have moved the indices.
    if (isStill(anchor, project)) {
        if (const auto at = locate(project, anchor.id)) {
            const QList<Clip>& clips = project.tracks[at->first].clips;
            Clip& still = project.tracks[at->first].clips[at->second];
            double room = std::numeric_limits<double>::infinity();
            for (const Clip& other : clips)
                if (other.id != still.id && other.start >= still.start + kSameInstant)
                    room = std::min(room, other.start - still.start);
            // A still at 4 lasting 3, with the next clip at 9 and longest 8, has room 5 and
            // becomes 5 long. It is never shortened.
            still.duration = std::max(still.duration, std::min(room, longest));
        }
    }
    return ids;
}

} // namespace CollageEngine
} // namespace tx
