/*
 * Finds beats, scene changes, pauses and picture statistics in media files and turns them into
 * markers, cuts, closed gaps and effects on the timeline. Each tool picks its clips and tests
 * their tracks at once, copies what the analysis needs into a job, and returns while inBackground
 * runs it. The result goes to a second lambda, which makes one model.edit and then sets the
 * status. The project may have changed in between, so that lambda looks at the tracks afresh and
 * passes over clips it can't find. Analyses speak in seconds of the file; the clip's start,
 * inPoint and localTime turn these into timeline seconds.
 */
#include "tools/auto/auto_tools.h"

#include "editor/clip_scope.h"
#include "editor/editor_model.h"
#include "editor/frame_grid.h"
#include "editor/refusal.h"
#include "editor/track_names.h"
#include "platform/sys/same_instant.h"
#include "platform/sys/scheduler.h"
#include "tools/auto/action_recorder.h"
#include "tools/auto/auto_enhance.h"
#include "tools/auto/media_analysis.h"

#include <QPointer>
#include <algorithm>

namespace tx {

namespace {

QString plural(int n, const QString& noun)
{
    return QStringLiteral("%1 %2%3").arg(n).arg(noun).arg(n == 1 ? QString() : QStringLiteral("s"));
}

// Runs `work` on the analysis worker and hands its result to `apply` on the main thread, unless
// the model is gone by then.
template <typename Work, typename Apply> void inBackground(EditorModel& model, Work work, Apply apply)
{
    // The job can outlast the model, so the callback holds a guarded pointer instead of the
    // reference. `work` gets no model at all: it must capture copies of whatever it reads.
    QPointer<EditorModel> guard(&model);
    autoAnalysisPool().run(std::move(work), model.scheduler(), JobGuard(&model),
        [guard, apply = std::move(apply)](auto result) mutable { apply(*guard, result); });
}

// Takes the offset from the clip's in point, lets localTime turn it into clip time, and adds the
// clip's start. With start 10, inPoint 4 and a localTime that leaves offsets as they are, file
// second 6 lands at 12.
double timelineTime(const Clip& c, double fileSeconds)
{
    return c.start + c.localTime(fileSeconds - c.inPoint);
}

// What an analysis needs of one clip, copied on the main thread so that the worker never reads the
// project while it is being edited.
struct Pair {
    Clip clip;
    QString path;
};

// The recorder may be gone by the time an analysis lands.
void noteStep(const QPointer<ActionRecorder>& recorder, const RecAction& step)
{
    if (recorder)
        recorder->note(step);
}

// Shows the refusal as well as returning it, so a tool can end with a single return and its caller
// has nothing left to display.
EditResult refuse(EditorModel& model, const QString& why, RefusalShown where = RefusalShown::statusLine,
    const QString& alertMessage = {})
{
    const EditResult refused = EditResult::refused(why);
    showRefusal(model, refused, where, alertMessage);
    return refused;
}

// The clips of tracks the scope allows, among those given.
QList<Clip> allowedClips(const Project& project, const QList<Clip>& clips, const EditScope& scope)
{
    QList<Clip> out;
    // The outer loop runs over the given clips, so their order is kept; the break adds each one
    // once. A clip that is on no track of the project is dropped.
    for (const Clip& c : clips)
        for (const Track& t : project.tracks)
            if (scope.allows(t) && std::any_of(t.clips.cbegin(), t.clips.cend(), [&c](const Clip& x) {
                    return x.id == c.id;
                })) {
                out.append(c);
                break;
            }
    return out;
}

QSet<QUuid> idsOf(const QList<Clip>& clips)
{
    QSet<QUuid> ids;
    for (const Clip& c : clips)
        ids.insert(c.id);
    return ids;
}

} // namespace

JobLane& autoAnalysisPool()
{
    // Held through a pointer that is never deleted, so no destructor runs for it while the
    // program's other statics are being torn down.
    static JobLane* lane = new JobLane(1); // lives for the run of the program
    return *lane;
}

std::optional<Clip> musicClip(const EditorModel& model)
{
    const Project& p = model.project();
    // A selected clip that lies on a video track doesn't count; the search for the longest audio
    // clip then goes ahead as if nothing were selected.
    if (const auto selected = model.selectedClip())
        if (const auto at = model.locate(selected->id); at && p.tracks[at->track].kind == TrackKind::audio)
            return selected;
    std::optional<Clip> best;
    for (const Track& t : p.tracks)
        if (t.kind == TrackKind::audio)
            for (const Clip& c : t.clips)
                if (!best || c.duration > best->duration)
                    best = c;
    return best;
}

QSet<QUuid> idsAt(const Project& project, double t, const QSet<QUuid>& among)
{
    QSet<QUuid> out;
    for (const Track& track : project.tracks)
        for (const Clip& c : track.clips)
            if (among.contains(c.id) && c.contains(t))
                out.insert(c.id);
    return out;
}

namespace {

// The beat markers go on the timeline itself; the cuts only on unlocked video tracks, so with
// cuts asked for and every video track locked there is nothing Beat Sync may do.
EditScope beatScope(bool cut)
{
    // Used only to ask whether there is anything to do. The edit itself runs under beatEditScope,
    // which is wider because linked sound on other tracks is cut too.
    if (cut)
        return EditScope::of(TrackKind::video);
    return noTracks();
}

// What the edit may change: the markers, and with cuts the pictures of the unlocked video tracks
// and their linked sound on the unlocked tracks it lies on.
EditScope beatEditScope(bool cut)
{
    return cut ? EditScope {} : noTracks();
}

// The fewest frames a piece may keep at a clip's start or end: a beat closer than this to either
// edge of a clip (the edge of a piece an earlier beat cut, too) leaves that clip whole there, so no
// flash of a few frames is cut off (at 30 fps a fifth of a second, under a beat at 180 BPM).
constexpr std::int64_t kShortestEndPiece = 6;

// Cuts at t every picture of the unlocked video tracks (not the caption tracks, which keep their own
// timing) that holds at least kShortestEndPiece frames on both sides of t, and its linked sound with
// it, so that each picture piece keeps a sound piece of its own under it, as a split does: the
// pieces after t share a new link, and a partner lying wholly after t goes with them. A picture
// whose sound lies on a locked track is left whole and added to `held`. Returns the number of
// pictures cut.
int cutAtBeat(Project& p, double t, std::int64_t fps, QSet<QUuid>& held)
{
    // One picture to cut. It holds a track index and ids rather than references, because the cut
    // changes the clip lists these were read from.
    struct Cut {
        int track;
        QUuid picture;
        QUuid link;
        QList<QUuid> after; // partners wholly after t
    };
    QList<Cut> cuts;
    QSet<QUuid> only;
    for (int i = 0; i < p.tracks.size(); ++i) {
        const Track& tr = std::as_const(p.tracks)[i];
        if (tr.kind != TrackKind::video || tr.locked || isCaptionTrack(tr))
            continue;
        for (const Clip& c : tr.clips) {
            // Both sides must be long enough, so a picture under 12 frames is never cut. At 30
            // fps, in a clip starting at 0, a beat at frame 5 is passed over and one at frame 6
            // may cut.
            if (!c.contains(t) || FrameGrid::framesIn(c.start, t, fps) < kShortestEndPiece
                || FrameGrid::framesIn(t, c.end(), fps) < kShortestEndPiece)
                continue;
            // An unlinked picture gets a null link here. It finds no partners, so its `after`
            // stays empty and the relinking below skips it.
            Cut cut {i, c.id, c.linkID.value_or(QUuid()), {}};
            QList<QUuid> with;
            bool locked = false;
            if (c.linkID)
                for (const Track& other : std::as_const(p.tracks))
                    for (const Clip& s : other.clips) {
                        if (s.linkID != c.linkID || s.id == c.id)
                            continue;
                        // One partner on a locked track is enough to hold the picture back,
                        // wherever that partner lies relative to t. The flag is only acted on
                        // after all partners have been seen.
                        locked = locked || other.locked;
                        // As EditorModel::cut decides where it cuts.
                        if (EditorModel::cutsInside(s, t))
                            with.append(s.id);
                        else if (s.start >= t - EditorModel::kCutMargin)
                            cut.after.append(s.id);
                    }
            if (locked) {
                // A set, since the same picture can be held back at many beats and must count once
                // in the status line.
                held.insert(c.id);
                continue;
            }
            // Only ids gathered here are handed to the cut, which keeps unrelated sound under the
            // same beat in one piece.
            only.insert(c.id);
            for (const QUuid& id : std::as_const(with))
                only.insert(id);
            cuts.append(cut);
        }
    }
    if (cuts.isEmpty())
        return 0;
    // All pictures and partners at t are cut in one call, after the scan, so the loops above never
    // walk lists that are changing under them.
    EditorModel::cut(p, t, only);
    // The link of each picture's pieces after t, shared by its partners' pieces: found on the piece
    // that begins where the picture (which keeps its id) now ends.
    for (const Cut& cut : std::as_const(cuts)) {
        // Without partners wholly after t there is nothing to relink by hand; the pieces made by
        // the cut already have their links.
        if (cut.after.isEmpty())
            continue;
        const QList<Clip>& clips = p.tracks[cut.track].clips;
        const auto left
            = std::find_if(clips.cbegin(), clips.cend(), [&](const Clip& c) { return c.id == cut.picture; });
        if (left == clips.cend())
            continue;
        // The piece after t has an id of its own, so it is recognised by its place and by a link
        // that differs from the old one. The comparison is by sameInstant because the two times
        // may differ by rounding.
        const auto right = std::find_if(clips.cbegin(), clips.cend(), [&](const Clip& c) {
            return c.id != cut.picture && c.linkID && *c.linkID != cut.link
                && sameInstant(c.start, left->end());
        });
        if (right == clips.cend())
            continue;
        // Copied out before the loop below writes: writing to a track's list may detach it and
        // leave `right` pointing at old storage.
        const QUuid link = *right->linkID;
        for (int i = 0; i < p.tracks.size(); ++i) {
            const QList<Clip>& list = std::as_const(p.tracks)[i].clips;
            for (int k = 0; k < list.size(); ++k)
                if (cut.after.contains(list[k].id))
                    p.tracks[i].clips[k].linkID = link; // only the tracks that hold one are copied
        }
    }
    // Counts pictures alone; a picture cut together with its sound adds one.
    return int(cuts.size());
}

} // namespace

EditResult beatSync(EditorModel& model, int every, bool downbeatsOnly, bool cut, ActionRecorder* recorder)
{
    const std::optional<Clip> m = musicClip(model);
    const auto item = m ? model.project().mediaItem(m->mediaID) : std::nullopt;
    // No audio clip and a song whose media item is unknown get the same answer, as either way
    // there is no file to listen to.
    if (!m || !item)
        return refuse(model, QStringLiteral("Put a song on an audio track first"), RefusalShown::alert,
            QStringLiteral(
                "Beat Sync follows the song on your audio track. Import a song, drag it to an audio "
                "track, then try again."));
    if (beatScope(cut).shutOut(model.project()))
        return refuse(model, EditorModel::lockedRefusal);
    model.setStatus(QStringLiteral("Listening for the beat of ") + m->name + QStringLiteral("\u2026"));
    const QString path = item->url.toLocalFile();
    inBackground(
        model, [path] { return MediaAnalysis::beats(path); },
        [song = *m, every, downbeatsOnly, cut, rec = QPointer<ActionRecorder>(recorder)](
            EditorModel& model, const std::optional<Beats>& result) {
            if (!result) {
                model.setStatus(
                    QStringLiteral("Couldn't find a steady beat in ") + song.name + QStringLiteral("."));
                return;
            }
            const std::vector<double>& source = downbeatsOnly ? result->downbeats : result->beats;
            // Values below 1 count as 1. A step of 0 would keep the loop below from ever ending,
            // and a negative one would turn into a huge unsigned step.
            const std::size_t k = std::size_t(std::max(1, every));
            // Each beat inside the song's span goes to the nearest frame boundary, so its marker and
            // its cuts fall where a frame begins.
            const std::int64_t fps = model.project().settings.fps;
            QList<double> times;
            // Steps are counted from the first beat of the file, not from the first one inside the
            // clip. With `every` at 4 the beats 0, 4, 8 are taken, so a clip that begins just
            // after beat 5 gets its first marker at beat 8.
            for (std::size_t i = 0; i < source.size(); i += k) {
                const double t = timelineTime(song, source[i]);
                // Beats within 0.05 s of the song's start or end are dropped. The test is made on
                // the exact time, before it is moved to a frame boundary.
                if (t > song.start + 0.05 && t < song.end() - 0.05)
                    times.append(FrameGrid::nearest(t, fps));
            }
            // The order decides which of two close beats gets the cut. At 30 fps with beats at
            // frames 30 and 34, the cut at 30 starts a new piece, and 34 is then only 4 frames
            // into it and is passed over.
            std::sort(times.begin(), times.end());
            if (beatScope(cut).shutOut(model.project())) { // every video track was locked meanwhile
                showRefusal(model, EditResult::refused(EditorModel::lockedRefusal));
                return;
            }
            int n = 0;
            QSet<QUuid> held; // pictures left whole, as their sound lies on a locked track
            const EditResult edited
                = model.edit(QStringLiteral("Beat Sync"), beatEditScope(cut), [&](Project& p) {
                      QList<Marker> markers = p.markers.value_or(QList<Marker>());
                      for (double t : times) {
                          // Any marker within 0.02 s takes the place of a new one, whoever put it
                          // there. This keeps a second run from doubling the markers, and two
                          // beats that land on the same frame from adding two.
                          const bool near = std::any_of(markers.begin(), markers.end(),
                              [t](const Marker& mk) { return std::abs(mk.t - t) < 0.02; });
                          if (!near)
                              markers.append(Marker {QUuid::createUuid(), t, QStringLiteral("Beat")});
                      }
                      std::stable_sort(markers.begin(), markers.end(),
                          [](const Marker& a, const Marker& b) { return a.t < b.t; });
                      p.markers = markers;
                      // Cuts are tried even where a marker already stood. A repeated run doesn't
                      // cut again at the same place, since the beat now lies on the edge of a
                      // piece, 0 frames from its start.
                      if (cut)
                          for (double t : times)
                              n += cutAtBeat(p, t, fps, held);
                  });
            if (edited.refusedEdit()) {
                showRefusal(model, edited);
                return;
            }
            // Noted only after the edit has gone through, so a refused run never becomes a
            // recorded step.
            noteStep(rec, RecAction::BeatSync {every, downbeatsOnly});
            // The count is cast to int because asprintf reads exactly an int for %d, while a Qt
            // list's size is a wider type.
            model.setStatus(QString::asprintf("%.0f BPM. %d beat markers", result->bpm, int(times.size()))
                + (cut ? QStringLiteral(", %1 cuts in the video").arg(n) : QString()) + QStringLiteral(".")
                + (held.isEmpty() ? QString()
                                  : QStringLiteral(" Left %1 whole, as %2 on a locked track.")
                                        .arg(plural(int(held.size()), QStringLiteral("clip")),
                                            held.size() == 1 ? QStringLiteral("its sound is")
                                                             : QStringLiteral("their sound is"))));
        });
    // This only says that nothing has changed yet. Whatever the analysis leads to, a later refusal
    // included, reaches the user through the callback.
    return EditResult::unchanged();
}

EditResult sceneDetect(
    EditorModel& model, const std::optional<QUuid>& clipID, double sensitivity, ActionRecorder* recorder)
{
    const Project& p = model.project();
    QList<Clip> chosen;
    // An id that is no longer in the project is treated like no id: the tool falls back to all
    // media clips with moving pictures on unlocked video tracks.
    if (const auto c = clipID ? model.clip(*clipID) : std::nullopt) {
        chosen.append(*c);
    } else {
        for (const Track& t : p.tracks)
            if (t.kind == TrackKind::video && !t.locked)
                for (const Clip& c : t.clips)
                    if (const auto m = p.mediaItem(c.mediaID);
                        c.kind == Clip::ClipKind::media && m && !m->isImage)
                        chosen.append(c);
    }
    if (chosen.isEmpty())
        return refuse(model, QStringLiteral("No video clips to look at."));
    // Built from the chosen clips and kept for the callback, so the later edit runs under the same
    // scope that was tested here.
    const EditScope scope = holdingClips(idsOf(chosen));
    if (scope.shutOut(p))
        return refuse(model, EditorModel::lockedRefusal);
    model.setStatus(QStringLiteral("Looking for scene changes in ") + plural(int(chosen.size()), "clip")
        + QStringLiteral("\u2026"));
    QList<Pair> pairs;
    // A clip without a media item has no file to read and is left out without a message.
    for (const Clip& c : chosen)
        if (const auto m = p.mediaItem(c.mediaID))
            pairs.append({c, m->url.toLocalFile()});
    using Found = QList<std::pair<Clip, QList<double>>>;
    inBackground(
        model,
        [pairs, sensitivity] {
            Found found;
            for (const Pair& pair : pairs) {
                QList<double> times;
                // Only the part of the file that the clip uses is searched. The times are
                // converted at once, with the clip as it was when the tool was started.
                for (double c : MediaAnalysis::sceneChanges(
                         pair.path, pair.clip.inPoint, pair.clip.sourceLength(), sensitivity))
                    times.append(timelineTime(pair.clip, c));
                found.append({pair.clip, times});
            }
            return found;
        },
        [scope, rec = QPointer<ActionRecorder>(recorder)](EditorModel& model, const Found& found) {
            int n = 0;
            const EditResult result = model.edit(QStringLiteral("Scene Detect"), scope, [&](Project& p) {
                for (const auto& [copy, times] : found) {
                    // Indexes of the tracks that hold the clip or a linked partner, each once
                    // thanks to the break. Tracks are remembered rather than clips because every
                    // cut below makes new clips.
                    QList<int> group;
                    for (int i = 0; i < p.tracks.size(); ++i)
                        for (const Clip& c : p.tracks[i].clips)
                            if (c.id == copy.id || (copy.linkID && c.linkID == copy.linkID)) {
                                group.append(i);
                                break;
                            }
                    for (double t : times) {
                        // After the first cut the old id no longer covers the whole clip, so
                        // pieces are found by media and by lying within the original span. For a
                        // clip from 0 to 10 with changes at 3 and 7, the cut at 7 must hit the
                        // piece that began at 3. Linked clips of other media aren't cut.
                        QSet<QUuid> cutHere;
                        for (int i : group)
                            for (const Clip& c : p.tracks[i].clips)
                                if (c.mediaID == copy.mediaID && c.contains(t)
                                    && c.start >= copy.start - kSameInstant
                                    && c.end() <= copy.end() + kSameInstant)
                                    cutHere.insert(c.id);
                        if (!cutHere.isEmpty())
                            n += EditorModel::cut(p, t, cutHere);
                    }
                }
            });
            if (result.refusedEdit()) {
                showRefusal(model, result);
                return;
            }
            noteStep(rec, RecAction::SceneDetect {});
            model.setStatus(n > 0
                    ? QStringLiteral("Split at ") + plural(n, "scene change") + QStringLiteral(".")
                    : QStringLiteral("No scene changes found."));
        });
    return EditResult::unchanged();
}

// First turns the silences into a list of stretches to keep, in file seconds, then rebuilds the
// clip and its linked partners from slices of those stretches. Nothing is written until the amount
// removed is known to be worth it.
double removeSilences(
    Project& project, const QUuid& clipID, const std::vector<std::pair<double, double>>& silences, double pad)
{
    const Clip* found = nullptr;
    for (const Track& t : project.tracks) {
        for (const Clip& c : t.clips)
            if (c.id == clipID) {
                found = &c;
                break;
            }
        if (found)
            break;
    }
    if (!found)
        return 0;
    // A copy, because `found` points into a list that is rebuilt further down.
    const Clip c = *found;
    QList<std::pair<double, double>> keep;
    double cursor = c.inPoint;
    // Expects the silences in ascending order. The pad leaves some quiet on both sides of a pause:
    // with inPoint 0, a silence from 2 to 5 and a pad of 0.12, the clip keeps 0 to 2.12 and goes
    // on from 4.88. Stretches of 0.05 s or less are not kept.
    for (const auto& [s, e] : silences) {
        if (s + pad > cursor + 0.05)
            keep.append({cursor, s + pad});
        cursor = std::max(cursor, e - pad);
    }
    if (c.sourceEnd() > cursor + 0.05)
        keep.append({cursor, c.sourceEnd()});
    // Summed in clip time, not file time, because it is compared with the clip's duration and
    // later used to move other clips on the timeline.
    double kept = 0;
    for (const auto& [a, b] : keep)
        kept += c.localTime(b - c.inPoint) - c.localTime(a - c.inPoint);
    const double removed = c.duration - kept;
    // Returns before any change, so a clip isn't replaced by new pieces for a gain of 0.05 s or
    // less. With no pad, a clip silent throughout leaves `keep` empty, and the clip and its
    // partners are then removed whole.
    if (removed <= 0.05)
        return 0;

    QList<int> group;
    for (int i = 0; i < project.tracks.size(); ++i)
        for (const Clip& other : project.tracks[i].clips)
            if (c.linkID ? other.linkID == c.linkID : other.id == c.id) {
                group.append(i);
                break;
            }
    // One new link for each kept stretch, shared by all tracks: the third picture piece stays tied
    // to the third sound piece but not to the second.
    QList<QUuid> links;
    for (qsizetype k = 0; k < keep.size(); ++k)
        links.append(QUuid::createUuid());

    for (int i : group) {
        Track& track = project.tracks[i];
        const auto g = std::find_if(track.clips.begin(), track.clips.end(),
            [&](const Clip& x) { return x.id == c.id || (c.linkID && x.linkID == c.linkID); });
        if (g == track.clips.end())
            continue;
        // The slices are taken from this copy, as the original is removed from the track before
        // the pieces go in.
        const Clip source = *g;
        QList<Clip> pieces;
        double x = source.start;
        for (qsizetype k = 0; k < keep.size(); ++k) {
            const auto& [a, b] = keep[k];
            // The stretches are in file seconds, so each partner converts them with its own
            // inPoint and localTime.
            Clip piece
                = source.slice(source.localTime(a - source.inPoint), source.localTime(b - source.inPoint));
            // No piece keeps the old id, so looking up the clip by that id afterwards finds
            // nothing.
            piece.id = QUuid::createUuid();
            piece.start = x;
            // Only the first piece still begins where the original did; otherwise its opening
            // transition would play again at every join.
            if (k > 0)
                piece.transitionIn.reset();
            if (source.linkID)
                piece.linkID = links[k];
            // Each piece starts where the last one ended, which is what closes the gaps.
            x += piece.duration;
            pieces.append(piece);
        }
        const double oldEnd = source.end();
        track.clips.removeIf([&](const Clip& y) { return y.id == source.id; });
        // Later clips on this track move left by the time removed. If 2.76 s come out of a clip
        // from 0 to 10, one starting at 10 moves to 7.24. The tolerance catches a neighbour whose
        // start is a rounding error before the old end.
        for (Clip& y : track.clips)
            if (y.start >= oldEnd - kSameInstant)
                y.start -= removed;
        track.clips.append(pieces);
        // The pieces were appended at the end, so the track's order by start time has to be
        // restored.
        std::stable_sort(track.clips.begin(), track.clips.end(),
            [](const Clip& a, const Clip& b) { return a.start < b.start; });
    }
    return removed;
}

EditResult silenceCut(EditorModel& model, const std::optional<QUuid>& clipID, double thresholdDB,
    double minLength, double keepPadding, ActionRecorder* recorder)
{
    const Project& p = model.project();
    QList<QUuid> ids;
    // A clip asked for by id is taken as it is; the tests for media, mute and sound apply only
    // when the tool gathers clips itself.
    if (clipID) {
        ids.append(*clipID);
    } else {
        for (const Track& t : p.tracks)
            for (const Clip& c : t.clips)
                if (const auto m = p.mediaItem(c.mediaID);
                    c.kind == Clip::ClipKind::media && !c.muted && m && m->hasAudio)
                    ids.append(c.id);
    }
    if (ids.isEmpty())
        return refuse(model, QStringLiteral("Select a clip with talking in it."));
    const EditScope scope = holdingClips(QSet<QUuid>(ids.cbegin(), ids.cend()));
    if (scope.shutOut(p))
        return refuse(model, EditorModel::lockedRefusal);
    // A clip of a locked track keeps its pauses.
    ids.removeIf([&](const QUuid& id) {
        // An id that can't be located passes this test and drops out below, where no clip is found
        // for it.
        const auto at = model.locate(id);
        return at && !scope.allows(p.tracks[at->track]);
    });
    model.setStatus(QStringLiteral("Finding the pauses\u2026"));
    QList<Pair> pairs;
    for (const QUuid& id : ids)
        if (const auto c = model.clip(id))
            if (const auto m = p.mediaItem(c->mediaID))
                pairs.append({*c, m->url.toLocalFile()});
    using Found = QList<std::pair<QUuid, std::vector<std::pair<double, double>>>>;
    inBackground(
        model,
        [pairs, thresholdDB, minLength] {
            Found found;
            for (const Pair& pair : pairs)
                found.append({pair.clip.id,
                    MediaAnalysis::silences(
                        pair.path, pair.clip.inPoint, pair.clip.sourceLength(), thresholdDB, minLength)});
            return found;
        },
        [keepPadding, thresholdDB, scope, rec = QPointer<ActionRecorder>(recorder)](
            EditorModel& model, const Found& found) {
            double total = 0;
            const EditResult result = model.edit(QStringLiteral("Silence Cut"), scope, [&](Project& p) {
                // A picture and its linked sound can both be listed. Rebuilding the first gives
                // both new ids, so the second is no longer found and the same pauses aren't
                // removed twice. A clip deleted during the analysis adds 0 in the same way.
                for (const auto& [id, silences] : found)
                    if (!silences.empty())
                        total += removeSilences(p, id, silences, keepPadding);
            });
            if (result.refusedEdit()) {
                showRefusal(model, result);
                return;
            }
            // Of the settings only the threshold goes into the step. It is noted even if no pause
            // was long enough to remove.
            noteStep(rec, RecAction::SilenceCut {thresholdDB});
            model.setStatus(total < 0.05
                    ? QStringLiteral("No pauses long enough to remove.")
                    : QString::asprintf("Removed %.1f seconds of pauses and closed the gaps.", total));
        });
    return EditResult::unchanged();
}

EditResult autoEnhance(
    EditorModel& model, const std::optional<QUuid>& clipID, double strength, ActionRecorder* recorder)
{
    const Project& p = model.project();
    QList<Clip> chosen;
    if (const auto c = clipID ? model.clip(*clipID) : std::nullopt) {
        chosen.append(*c);
    } else {
        // Locked tracks aren't left out here; the scope does that below through allowedClips,
        // before any file is measured.
        for (const Track& t : p.tracks)
            if (t.kind == TrackKind::video)
                for (const Clip& c : t.clips)
                    if (c.kind == Clip::ClipKind::media)
                        chosen.append(c);
    }
    if (chosen.isEmpty())
        return refuse(model, QStringLiteral("No video clips to enhance."));
    const EditScope scope = holdingClips(idsOf(chosen));
    if (scope.shutOut(p))
        return refuse(model, EditorModel::lockedRefusal);
    chosen = allowedClips(p, chosen, scope);
    struct Job {
        QUuid id;
        QString path;
        bool isImage;
        double at;
    };
    QList<Job> jobs;
    // Each clip is measured at the middle of the part it uses: with inPoint 4 and a source length
    // of 6, that is file second 7.
    for (const Clip& c : chosen)
        if (const auto m = p.mediaItem(c.mediaID))
            jobs.append({c.id, m->url.toLocalFile(), m->isImage, c.inPoint + 0.5 * c.sourceLength()});
    model.setStatus(
        QStringLiteral("Analyzing ") + plural(int(jobs.size()), "clip") + QStringLiteral("\u2026"));
    using Found = QList<std::pair<QUuid, QList<EffectInstance>>>;
    inBackground(
        model,
        [jobs, strength] {
            Found found;
            // A file that yields no statistics is left out of the result, so its clip keeps its
            // effects and isn't counted in the status.
            for (const Job& job : jobs)
                if (const auto stats = AutoEnhance::measure(job.path, job.isImage, job.at))
                    found.append({job.id, AutoEnhance::effects(*stats, strength)});
            return found;
        },
        [scope, rec = QPointer<ActionRecorder>(recorder)](EditorModel& model, const Found& found) {
            const EditResult result = model.edit(QStringLiteral("Auto Enhance"), scope, [&](Project& p) {
                for (const auto& [id, effects] : found)
                    for (Track& t : p.tracks) {
                        const auto c = std::find_if(
                            t.clips.begin(), t.clips.end(), [&](const Clip& x) { return x.id == id; });
                        // The scope is asked again because the clip may have been moved to another
                        // track while the analysis ran.
                        if (c == t.clips.end() || !scope.allows(t))
                            continue;
                        // Effects from an earlier run go first, so running the tool again replaces
                        // its correction instead of stacking a second one on top.
                        c->effects.removeIf(
                            [](const EffectInstance& e) { return e.presetID == AutoEnhance::presetID; });
                        // The new effects are put ahead of the clip's other effects, whose own
                        // order stays as it was.
                        c->effects = effects + c->effects;
                    }
            });
            if (result.refusedEdit()) {
                showRefusal(model, result);
                return;
            }
            noteStep(rec, RecAction::AutoEnhance {});
            model.setStatus(QStringLiteral("Auto Enhance fixed ") + plural(int(found.size()), "clip")
                + QStringLiteral(". The fixes are ordinary effects you can tune or switch off."));
        });
    return EditResult::unchanged();
}

} // namespace tx
