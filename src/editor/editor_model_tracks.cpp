// Tracks of the current project and the heights the timeline draws them in.
#include "editor/editor_model.h"
#include "editor/storable.h"
#include "editor/track_names.h"
#include "model/error_log.h"

#include <QStringList>
#include <algorithm>

namespace tx {

namespace {

// Index of the first audio track, or the number of tracks: video tracks stay above it.
int boundary(const QList<Track>& tracks)
{
    for (int i = 0; i < tracks.size(); ++i)
        if (tracks[i].kind == TrackKind::audio)
            return i;
    return int(tracks.size());
}

int indexOfTrack(const QList<Track>& tracks, const QUuid& id)
{
    for (int i = 0; i < tracks.size(); ++i)
        if (tracks[i].id == id)
            return i;
    return -1;
}

} // namespace

QUuid EditorModel::addTrack(TrackKind kind, std::optional<QUuid> near, bool above)
{
    Project next = project_;
    Track track;
    track.kind = kind;
    track.name = nextTrackName(next.tracks, kind);

    int wanted = kind == TrackKind::video ? 0 : int(next.tracks.size());
    if (near) {
        const int k = indexOfTrack(next.tracks, *near);
        if (k >= 0 && next.tracks[k].kind == kind)
            wanted = above ? k : k + 1;
    }
    const int b = boundary(next.tracks);
    const int index = kind == TrackKind::video ? std::min(wanted, b) : std::max(wanted, b);

    const QUuid id = track.id;
    const QString name = track.name;
    next.tracks.insert(index, std::move(track));
    (void)commit(std::move(next), QStringLiteral("Add track"));
    setStatus(QStringLiteral("Added %1.").arg(name));
    return id;
}

void EditorModel::deleteTrack(const QUuid& id)
{
    const int i = indexOfTrack(project_.tracks, id);
    if (i < 0)
        return;
    const Track& track = project_.tracks[i];
    if (track.kind == TrackKind::video) {
        const auto videos = std::count_if(project_.tracks.cbegin(), project_.tracks.cend(),
            [](const Track& t) { return t.kind == TrackKind::video; });
        if (videos == 1) {
            setStatus(QStringLiteral("A project needs at least one video track."));
            return;
        }
    }
    const qsizetype n = track.clips.size();
    if (n >= 1) {
        // One pass, so a name holding "%2" stays as typed.
        const QString message
            = QStringLiteral("Delete %1 and its %2 clip%3?")
                  .arg(track.name, QString::number(n), n == 1 ? QString() : QStringLiteral("s"));
        const QStringList buttons {QStringLiteral("Delete Track"), QStringLiteral("Cancel")};
        const int answer = hooks_.dialogs
            ? hooks_.dialogs->confirm(message, QStringLiteral("You can bring it back with Undo."), buttons)
            : -1;
        if (answer != 0)
            return;
    }
    // The dialog runs its own event loop: find the track again in whatever project is current now.
    const int now = indexOfTrack(project_.tracks, id);
    if (now < 0)
        return;
    Project next = project_;
    next.tracks.removeAt(now);
    (void)commit(std::move(next), QStringLiteral("Delete track"));
    setSelection(Selection::none());
}

void EditorModel::removeEmptyTracks()
{
    const auto holdsClip = [this](TrackKind kind) {
        return std::any_of(project_.tracks.cbegin(), project_.tracks.cend(),
            [kind](const Track& t) { return t.kind == kind && !t.clips.isEmpty(); });
    };
    const auto bottomMost = [this](TrackKind kind) {
        int found = -1;
        for (int i = 0; i < project_.tracks.size(); ++i)
            if (project_.tracks[i].kind == kind)
                found = i;
        return found;
    };
    const int keepVideo = holdsClip(TrackKind::video) ? -1 : bottomMost(TrackKind::video);
    const int keepAudio = holdsClip(TrackKind::audio) ? -1 : bottomMost(TrackKind::audio);

    QList<Track> kept;
    for (int i = 0; i < project_.tracks.size(); ++i)
        if (!project_.tracks[i].clips.isEmpty() || i == keepVideo || i == keepAudio)
            kept.append(project_.tracks[i]);

    const qsizetype r = project_.tracks.size() - kept.size();
    if (r <= 0) {
        setStatus(QStringLiteral("There are no empty tracks to remove."));
        return;
    }
    Project next = project_;
    next.tracks = std::move(kept);
    (void)commit(std::move(next), QStringLiteral("Delete track"));
    setStatus(QStringLiteral("Removed %1 empty track%2. Undo brings them back.")
                  .arg(r)
                  .arg(r == 1 ? QString() : QStringLiteral("s")));
}

void EditorModel::moveTrack(const QUuid& id, int by)
{
    const int i = indexOfTrack(project_.tracks, id);
    if (i < 0)
        return;
    const qint64 j = qint64(i) + by;
    if (j < 0 || j >= project_.tracks.size())
        return;
    if (project_.tracks[i].kind != project_.tracks[j].kind)
        return;
    Project next = project_;
    next.tracks.swapItemsAt(i, j);
    (void)commit(std::move(next), QStringLiteral("Move track"));
}

EditResult EditorModel::updateTrack(
    const QUuid& id, const std::function<void(Track&)>& change, const QString& label)
{
    const int i = indexOfTrack(project_.tracks, id);
    if (i < 0)
        return EditResult::unchanged();
    Project next = project_;
    change(next.tracks[i]);
    if (!storable(next.tracks[i], project_.tracks[i])) {
        log_->note(QStringLiteral("edit"), QStringLiteral("refused a value that is not a finite number"),
            next.tracks[i].name);
        return EditResult::unchanged();
    }
    return commit(std::move(next), label);
}

EditResult EditorModel::setTrackFlag(const QUuid& id, TrackFlag flag, bool on)
{
    return updateTrack(
        id,
        [flag, on](Track& t) {
            switch (flag) {
            case TrackFlag::hidden:
                t.hidden = on;
                break;
            case TrackFlag::muted:
                t.muted = on;
                break;
            case TrackFlag::solo:
                t.solo = on;
                break;
            case TrackFlag::locked:
                t.locked = on;
                break;
            case TrackFlag::fxHidden:
                // A shown lane is stored as an absent flag, never as false.
                if (on)
                    t.fxHidden = true;
                else
                    t.fxHidden.reset();
                break;
            }
        },
        QStringLiteral("Change track"));
}

double EditorModel::videoTrackHeight() const
{
    return 66 * viewport_->trackScale();
}

double EditorModel::audioTrackHeight() const
{
    return 50 * viewport_->trackScale();
}

double EditorModel::laneHeight(const Track& track) const
{
    return track.kind == TrackKind::video ? videoTrackHeight() : audioTrackHeight();
}

double EditorModel::fxLaneHeight(const Track& track) const
{
    if (track.kind == TrackKind::audio || track.fxHidden.value_or(false))
        return 0;
    qsizetype rows = 1;
    for (const Clip& c : track.clips)
        rows = std::max(rows, c.effects.size());
    rows = std::min<qsizetype>(rows, 4);
    return double(rows) * fxLaneRow + 6;
}

} // namespace tx
