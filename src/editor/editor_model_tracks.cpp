// Tracks of the current project: adding, deleting, moving and switching them, and moving a clip
// onto a track of its own.
#include "editor/clip_scope.h"
#include "editor/editor_model.h"
#include "editor/editor_services.h"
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

} // namespace

int EditorModel::insertTrack(Project& project, TrackKind kind, std::optional<QUuid> near, bool above)
{
    const QList<Track>& tracks = std::as_const(project.tracks);
    int wanted = kind == TrackKind::video ? 0 : int(tracks.size());
    if (near) {
        const int k = project.trackIndex(*near);
        if (k >= 0 && tracks[k].kind == kind)
            wanted = above ? k : k + 1;
    }
    const int b = boundary(tracks);
    const int index = kind == TrackKind::video ? std::min(wanted, b) : std::max(wanted, b);
    // Made in place, as the sound separation makes its tracks.
    const QString name = nextTrackName(tracks, kind);
    project.tracks.insert(index, Track());
    project.tracks[index].kind = kind;
    project.tracks[index].name = name;
    return index;
}

QUuid EditorModel::addTrack(TrackKind kind, std::optional<QUuid> near, bool above)
{
    QUuid id;
    QString name;
    // Adding a track changes none of the others: no lock stops it.
    (void)edit(QStringLiteral("Add track"), noTracks(), [&](Project& p) {
        const int index = insertTrack(p, kind, near, above);
        id = p.tracks[index].id;
        name = p.tracks[index].name;
    });
    setStatus(QStringLiteral("Added %1.").arg(name));
    return id;
}

EditResult EditorModel::moveToNewTrack(
    const QUuid& id, double toStart, std::optional<QUuid> near, bool above, EditSource source)
{
    const auto at = locate(id);
    if (!at)
        return EditResult::unchanged();
    const Track& own = project_.tracks[at->track];
    if (source == EditSource::dragged && own.locked)
        return EditResult::refused(lockedRefusal);
    const double start = movedStart(own.clips[at->clip], toStart, source);
    const QUuid from = own.id;
    const TrackKind kind = own.kind;
    // The clip's own track (a typed value moves a clip off a locked track), the new one and the
    // unlocked tracks its partners follow on.
    EditScope scope;
    scope.candidate = [from](const Track& t) { return t.id == from || !t.locked; };
    scope.lockCounts = false;
    const Project before = project_;
    QSet<QUuid> named;
    QStringList resettled; // where a following sound clip found room, for the status line
    const EditResult result = edit(QStringLiteral("Move clip"), scope, [&](Project& next) {
        const int dest = insertTrack(next, kind, near, above);
        resettled = moveOn(next, id, start, dest, named);
    });
    if (result.changed)
        reportLosses(before, named, resettled.join(u' '));
    return result;
}

EditResult EditorModel::deleteTrack(const QUuid& id)
{
    const int i = project_.trackIndex(id);
    if (i < 0)
        return EditResult::unchanged();
    const Track& track = project_.tracks[i];
    if (track.locked)
        return shown(EditResult::refused(lockedRefusal));
    if (track.kind == TrackKind::video) {
        const auto videos = std::count_if(project_.tracks.cbegin(), project_.tracks.cend(),
            [](const Track& t) { return t.kind == TrackKind::video; });
        if (videos == 1)
            return shown(EditResult::refused(QStringLiteral("A project needs at least one video track.")));
    }
    const qsizetype n = track.clips.size();
    if (n >= 1) {
        // One pass, so a name holding "%2" stays as typed.
        const QString message
            = QStringLiteral("Delete %1 and its %2 clip%3?")
                  .arg(track.name, QString::number(n), n == 1 ? QString() : QStringLiteral("s"));
        const QStringList buttons {QStringLiteral("Delete Track"), QStringLiteral("Cancel")};
        const int answer = hooks_->dialogs
            ? hooks_->dialogs->confirm(message, QStringLiteral("You can bring it back with Undo."), buttons)
            : -1;
        if (answer != 0)
            return EditResult::unchanged();
    }
    // The dialog runs its own event loop: find the track again in whatever project is current now.
    const int now = project_.trackIndex(id);
    if (now < 0)
        return EditResult::unchanged();
    const EditResult result = shown(
        edit(QStringLiteral("Delete track"), onTrack(id), [now](Project& p) { p.tracks.removeAt(now); }));
    if (result.changed)
        setSelection(Selection::none());
    return result;
}

EditResult EditorModel::removeEmptyTracks()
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

    // A locked track stays, empty or not.
    QSet<QUuid> empty;
    bool lockedEmpty = false;
    for (int i = 0; i < project_.tracks.size(); ++i) {
        const Track& t = project_.tracks[i];
        if (!t.clips.isEmpty() || i == keepVideo || i == keepAudio)
            continue;
        if (t.locked)
            lockedEmpty = true;
        else
            empty.insert(t.id);
    }
    const qsizetype r = empty.size();
    if (r <= 0)
        return shown(EditResult::refused(
            lockedEmpty ? lockedRefusal : QStringLiteral("There are no empty tracks to remove.")));
    const EditResult result = shown(edit(QStringLiteral("Delete track"), EditScope {}, [&empty](Project& p) {
        p.tracks.removeIf([&empty](const Track& t) { return empty.contains(t.id); });
    }));
    if (!result.changed)
        return result;
    setStatus(QStringLiteral("Removed %1 empty track%2. Undo brings them back.")
                  .arg(r)
                  .arg(r == 1 ? QString() : QStringLiteral("s")));
    return result;
}

EditResult EditorModel::moveTrack(const QUuid& id, int by)
{
    const int i = project_.trackIndex(id);
    if (i < 0)
        return EditResult::unchanged();
    const qint64 j = qint64(i) + by;
    if (j < 0 || j >= project_.tracks.size())
        return EditResult::unchanged();
    if (project_.tracks[i].kind != project_.tracks[j].kind)
        return EditResult::unchanged();
    // The track exchanged with keeps its contents: only the moved one must be open.
    return shown(
        edit(QStringLiteral("Move track"), onTrack(id), [i, j](Project& p) { p.tracks.swapItemsAt(i, j); }));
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

} // namespace tx
