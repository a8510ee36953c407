#include "editor/linked_clips.h"

#include "editor/editor_model.h"
#include "editor/track_names.h"
#include "platform/sys/same_instant.h"

#include <QHash>
#include <algorithm>

namespace tx::LinkedClips {

namespace {

// The piece of c after local time a as a clip of its own: a new identity and nothing leading in.
Clip afterPiece(const Clip& c, double a)
{
    Clip piece = c.slice(a, c.duration);
    piece.id = QUuid::createUuid();
    piece.transitionIn.reset();
    return piece;
}

// Whether the sound clip `c` may lie on the track as it is: an unlocked audio track where no other
// clip reaches further than the same instant into its span.
bool soundFits(const Track& track, const Clip& c)
{
    if (track.kind != TrackKind::audio || track.locked)
        return false;
    return std::none_of(track.clips.cbegin(), track.clips.cend(), [&](const Clip& o) {
        return o.id != c.id && o.start < c.end() - kSameInstant && o.end() > c.start + kSameInstant;
    });
}

} // namespace

Outcome takeOut(const Clip& c, double from, double to, double slack, QList<Clip>& out, QUuid* tail)
{
    // Overlaps up to the same instant are tolerated.
    if (c.end() <= from + kSameInstant || c.start >= to - kSameInstant) {
        out.append(c);
        return Outcome::untouched;
    }
    if (c.start < from - slack) {
        out.append(c.slice(0, from - c.start));
        if (!(c.end() > to + slack))
            return Outcome::cut;
        out.append(afterPiece(c, to - c.start));
        if (tail)
            *tail = out.last().id;
        return Outcome::split;
    }
    if (c.end() > to + slack) {
        Clip rest = c.slice(to - c.start, c.duration);
        rest.transitionIn.reset();
        out.append(rest);
        return Outcome::cut;
    }
    return Outcome::removed;
}

void cutPartners(Project& project, const QList<Taken>& taken, const QSet<QUuid>& spared)
{
    if (taken.isEmpty())
        return;
    QHash<QUuid, QList<int>> byLink; // link -> the stretches taken from its pictures, in order
    for (int i = 0; i < taken.size(); ++i)
        byLink[taken[i].link].append(i);
    QHash<int, QUuid> joined; // a stretch that cut a partner in two -> the link its pieces after share
    const auto partner
        = [&](const Clip& c) { return c.linkID && byLink.contains(*c.linkID) && !spared.contains(c.id); };
    for (Track& track : project.tracks) {
        // A locked track keeps its clips, as it does when a partner is moved or trimmed.
        if (track.locked || std::none_of(track.clips.cbegin(), track.clips.cend(), partner))
            continue;
        QList<Clip> clips;
        clips.reserve(track.clips.size() + 1);
        for (const Clip& c : std::as_const(track.clips)) {
            if (!partner(c)) {
                clips.append(c);
                continue;
            }
            QList<Clip> pieces {c};
            for (const int i : std::as_const(byLink)[*c.linkID]) {
                const Taken& k = taken[i];
                QList<Clip> left;
                for (const Clip& piece : std::as_const(pieces)) {
                    if (piece.id == k.clip) {
                        left.append(piece);
                        continue;
                    }
                    // A partner's edge the same instant as the stretch's is that edge: a partner
                    // in step with its picture loses exactly what the picture lost, with no sliver
                    // left on either side.
                    if (takeOut(piece, k.from, k.to, kSameInstant, left) == Outcome::split && k.tail) {
                        auto it = joined.find(i);
                        if (it == joined.end())
                            it = joined.insert(i, QUuid::createUuid());
                        left.last().linkID = *it;
                    }
                }
                pieces = std::move(left);
            }
            clips.append(pieces);
        }
        // Each clip's pieces lie within its own span, so a list in time order stays so.
        track.clips = std::move(clips);
    }
    for (auto it = joined.cbegin(); it != joined.cend(); ++it) {
        const Taken& k = taken[it.key()];
        for (Clip& c : project.tracks[k.track].clips)
            if (c.id == *k.tail) {
                c.linkID = it.value();
                break;
            }
    }
}

int firstLinked(const Track& track, const QUuid& link, const QUuid& except)
{
    for (int i = 0; i < track.clips.size(); ++i)
        if (track.clips[i].linkID == link && track.clips[i].id != except)
            return i;
    return -1;
}

int settleSound(Project& project, int t, int i)
{
    const Clip sound = project.tracks[t].clips[i];
    if (soundFits(project.tracks[t], sound)) {
        EditorModel::resolveOverlaps(project, t, sound.id); // back in time order; nothing lies under it
        return t;
    }
    const int n = int(project.tracks.size());
    int to = -1;
    for (int k = 1; k < n && to < 0; ++k) {
        const int j = (t + k) % n;
        if (soundFits(project.tracks[j], sound))
            to = j;
    }
    if (to < 0) {
        Track made;
        made.kind = TrackKind::audio;
        made.name = nextTrackName(project.tracks, TrackKind::audio);
        project.tracks.append(made);
        to = n;
    }
    project.tracks[t].clips.removeAt(i);
    project.tracks[to].clips.append(sound);
    EditorModel::resolveOverlaps(project, to, sound.id); // in time order; nothing lies under it
    return to;
}

QList<Follower> followers(const Project& project, const Clip& clip, Gesture gesture)
{
    QList<Follower> out;
    if (!clip.linkID)
        return out;
    for (int t = 0; t < project.tracks.size(); ++t) {
        const Track& track = project.tracks[t];
        const int i = track.locked ? -1 : firstLinked(track, *clip.linkID, clip.id);
        if (i < 0)
            continue;
        const Clip& c = track.clips[i];
        if (gesture == Gesture::trim
            && !(sameInstant(c.start, clip.start) && sameInstant(c.duration, clip.duration)))
            continue;
        out.append({t, c});
    }
    return out;
}

QString land(Project& project, int t, const Clip& partner, const QSet<QUuid>& spared)
{
    QList<Clip>& clips = project.tracks[t].clips;
    const QList<Clip>& shown = std::as_const(clips);
    const auto was
        = std::find_if(shown.cbegin(), shown.cend(), [&](const Clip& c) { return c.id == partner.id; });
    if (was != shown.cend())
        clips.removeAt(was - shown.cbegin());
    clips.append(partner);
    if (project.tracks[t].kind != TrackKind::audio) {
        EditorModel::makeRoom(project, t, partner.id, spared);
        return {};
    }
    // A sound that follows never lands on other sound.
    const int went = settleSound(project, t, int(clips.size()) - 1);
    if (went == t)
        return {};
    return QStringLiteral("%1 went on %2, as %3 has other sound there.")
        .arg(partner.name, project.tracks[went].name, project.tracks[t].name);
}

} // namespace tx::LinkedClips
