// Putting media items on the timeline, and the model's one way of showing a failure to the user.
// Times are timeline seconds.
#include "editor/clip_scope.h"
#include "editor/editor_model.h"
#include "editor/editor_services.h"

#include "editor/edit_time.h"
#include "editor/frame_grid.h"
#include "editor/interaction.h"
#include "model/error_log.h"
#include "platform/sys/same_instant.h"

#include <algorithm>

namespace tx {

namespace {

// Whether the track can take an item of length d starting at s: the right kind, unlocked, and no
// clip reaching further than the same instant into the span.
bool fits(const Track& track, TrackKind kind, double s, double d)
{
    if (track.kind != kind || track.locked)
        return false;
    for (const Clip& c : track.clips)
        if (c.start < s + d - kSameInstant && c.end() > s + kSameInstant)
            return false;
    return true;
}

} // namespace

double EditorModel::frameStart(double t) const
{
    return FrameGrid::frameStart(t, project_.settings.fps);
}

double EditorModel::keyTime(const Clip& clip) const
{
    return std::max(0.0, playheadFrame() - clip.start);
}

double EditorModel::dropStart(const MediaItem& item, double t) const
{
    bool anyClip = false;
    for (const Track& track : project_.tracks)
        anyClip = anyClip || !track.clips.isEmpty();
    if (!anyClip)
        return 0;
    return dropStartAmongClips(item, t);
}

double EditorModel::dropStartAmongClips(const MediaItem& item, double t) const
{
    const double x = clampEditTime(t);
    return frameStart(clampEditTime(snapping_ ? snap(x, std::nullopt, item.duration) : x));
}

// What putting one item on the timeline did, for the status line.
struct EditorModel::Put {
    QUuid clip;
    int track = -1; // where the clip went
    bool routed = false; // to a track of the other kind than the one asked for
    std::optional<QString> soundOn; // the audio track its separated sound went on
};

EditorModel::Put EditorModel::putItem(
    Project& next, const MediaItem& item, std::optional<int> trackIndex, double s)
{
    Put put;
    const TrackKind kind = item.hasVideo ? TrackKind::video : TrackKind::audio;
    if (!trackIndex) {
        put.track = insertTrack(next, kind, std::nullopt, true);
    } else if (next.tracks[*trackIndex].kind != kind) {
        // A picture dropped on an audio track, or a sound on a video track: the first track of
        // its own kind free over its span, else a new one.
        put.routed = true;
        for (int i = 0; i < next.tracks.size() && put.track < 0; ++i)
            if (fits(next.tracks[i], kind, s, item.duration))
                put.track = i;
        if (put.track < 0)
            put.track = insertTrack(next, kind, std::nullopt, true);
    } else {
        put.track = *trackIndex;
    }
    Clip clip;
    clip.mediaID = item.id;
    clip.name = item.name;
    clip.start = s;
    clip.inPoint = 0;
    clip.duration = item.duration;
    clip.kind = Clip::ClipKind::media;
    put.clip = clip.id;
    next.tracks[put.track].clips.append(clip);
    makeRoom(next, put.track, put.clip, {});
    // A movie's sound goes on a linked clip of an audio track (a new one at the bottom when none is
    // free), in the same change.
    if (kind == TrackKind::video && item.hasAudio && !item.isImage)
        put.soundOn = separateSound(next, put.clip);
    return put;
}

QString EditorModel::placedText(const MediaItem& item, const Put& put, bool statusShown) const
{
    const QString track = project_.tracks.value(put.track).name;
    if (put.routed)
        return item.name
            + (item.hasVideo ? QStringLiteral(" has picture, so it went on ")
                             : QStringLiteral(" is sound only, so it went on "))
            + track + u'.';
    if (!put.soundOn)
        return {};
    // Beside another text on the status line, the short form.
    if (statusShown)
        return item.name + QStringLiteral(" is on ") + track
            + QStringLiteral(", its sound on its own track (linked).");
    return QStringLiteral(
        "The sound is now on %1, linked to the picture. Right-click \u203A Unlink to move them separately.")
        .arg(*put.soundOn);
}

std::optional<EditResult> EditorModel::placingRefused(const MediaItem& item, int trackIndex)
{
    const QString drop = QStringLiteral("drop");
    if (trackIndex < 0 || trackIndex >= project_.tracks.size()) {
        log_->note(drop,
            QStringLiteral("place: track index %1 out of range (%2 tracks)")
                .arg(trackIndex)
                .arg(project_.tracks.size()),
            QString());
        return shown(EditResult::refused(QStringLiteral("Couldn't place ") + item.name
            + QStringLiteral(": that track is no longer there. Try dropping it again.")));
    }
    const Track& track = project_.tracks[trackIndex];
    if (track.locked) {
        log_->note(drop, QStringLiteral("place: track %1 is locked").arg(trackIndex), item.name);
        return shown(EditResult::refused(
            track.name + QStringLiteral(" is locked, so nothing can be dropped on it. Unlock it first.")));
    }
    return std::nullopt;
}

EditResult EditorModel::place(const MediaItem& item, int trackIndex, double t)
{
    return placeAll({item}, trackIndex, t);
}

EditResult EditorModel::placeOnNewTrack(const MediaItem& item, double t)
{
    return placeAll({item}, std::nullopt, t);
}

EditResult EditorModel::placeAll(const QList<MediaItem>& items, std::optional<int> trackIndex, double t)
{
    if (items.isEmpty())
        return EditResult::unchanged();
    if (trackIndex)
        if (std::optional<EditResult> refused = placingRefused(items.front(), *trackIndex))
            return *refused;
    // The track asked for, by id: a track the placing adds on top moves it down.
    const std::optional<QUuid> asked
        = trackIndex ? std::optional<QUuid>(project_.tracks[*trackIndex].id) : std::nullopt;
    // Where each item starts, as if they were dropped one after another from t on: the first at
    // the drop start of t (0 on an empty timeline); on a lane each next one where the one before
    // ends, on the first frame at or after that end, and each on a track of its own at the drop
    // start of t plus the lengths before it.
    QList<double> starts;
    double cursor = t;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i == 0)
            starts.append(dropStart(items[i], cursor));
        else if (trackIndex)
            starts.append(FrameGrid::atOrAfter(starts.back() + items[i - 1].duration, project_.settings.fps));
        else
            starts.append(dropStartAmongClips(items[i], cursor));
        cursor += items[i].duration;
    }
    const Project unplaced = project_;
    // Items an import hands over before they are in the bin come into it in the same step.
    QList<MediaItem> fresh;
    for (const MediaItem& item : items)
        if (!project_.mediaItem(item.id)
            && !std::any_of(
                fresh.cbegin(), fresh.cend(), [&](const MediaItem& m) { return m.id == item.id; }))
            fresh.append(item);
    QList<Put> puts;
    // The track (unlocked), the tracks it adds and the unlocked tracks of the sound of the
    // pictures it cuts back: one step, whatever tracks it adds and whatever sound it separates.
    const QString label = fresh.isEmpty() ? QStringLiteral("Add clip") : QStringLiteral("Import media");
    const EditResult result = edit(label, unlockedTracks(), [&](Project& next) {
        next.media += fresh;
        for (qsizetype i = 0; i < items.size(); ++i)
            puts.append(putItem(next, items[i],
                asked ? std::optional<int>(next.trackIndex(*asked)) : std::nullopt, starts[i]));
    });
    if (!result.changed)
        return result;
    // What the last item that had something to say said (the short form beside other text).
    QString said;
    for (qsizetype i = 0; i < puts.size(); ++i)
        if (QString text = placedText(items[i], puts[i], !status_.isEmpty() || !said.isEmpty());
            !text.isEmpty())
            said = std::move(text);
    setSelection(Selection::clip(puts.last().clip));
    // A drop onto clips cuts them back: said, after whatever the placing said itself.
    QSet<QUuid> named;
    for (const Put& put : std::as_const(puts))
        named.insert(put.clip);
    reportLosses(unplaced, named, said);
    for (const Put& put : std::as_const(puts))
        interaction_->notePlaced(put.clip);
    return result;
}

} // namespace tx
