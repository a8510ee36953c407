// Separating a video clip's sound onto a linked clip of an audio track, and the links between a
// picture clip and its sound. Times are timeline seconds.
#include "editor/editor_model.h"
#include "editor/track_names.h"

#include <algorithm>

namespace tx {

namespace {

// Touching clips, and overlaps of a millisecond or less, do not count.
bool overlaps(const Clip& a, const Clip& b)
{
    return a.start < b.end() - 0.001 && a.end() > b.start + 0.001;
}

// A separation that needed a new audio track adds a track; one onto existing tracks splits the
// footage's sound off as a new piece of the same media, which counts as a cut.
QString separationLabel(const Project& before, const Project& after)
{
    return after.tracks.size() > before.tracks.size() ? QStringLiteral("Add track") : QStringLiteral("Cut");
}

} // namespace

std::optional<Clip> EditorModel::partner(const QUuid& id) const
{
    const std::optional<Clip> self = clip(id);
    if (!self || !self->linkID)
        return std::nullopt;
    for (const Track& track : project_.tracks)
        for (const Clip& c : track.clips)
            if (c.linkID == self->linkID && c.id != id)
                return c;
    return std::nullopt;
}

std::optional<QString> EditorModel::separateSound(Project& project, const QUuid& clipID)
{
    int source = -1;
    int index = -1;
    for (int t = 0; t < project.tracks.size() && source < 0; ++t)
        for (int c = 0; c < project.tracks[t].clips.size(); ++c)
            if (project.tracks[t].clips[c].id == clipID) {
                source = t;
                index = c;
                break;
            }
    if (source < 0 || project.tracks[source].kind != TrackKind::video)
        return std::nullopt;
    const Clip picture = project.tracks[source].clips[index];
    if (picture.linkID)
        return std::nullopt;
    const std::optional<MediaItem> media = project.mediaItem(picture.mediaID);
    if (!media || !media->hasAudio)
        return std::nullopt;

    int target = -1;
    for (int t = 0; t < project.tracks.size(); ++t) {
        const Track& track = project.tracks[t];
        if (track.kind != TrackKind::audio || track.locked)
            continue;
        if (std::none_of(track.clips.cbegin(), track.clips.cend(),
                [&](const Clip& c) { return overlaps(c, picture); })) {
            target = t;
            break;
        }
    }
    if (target < 0) {
        // Made in place: GCC 12 at -O3 takes the empty optionals of a local Track copied into the
        // list for uninitialized.
        const QString name = nextTrackName(project.tracks, TrackKind::audio);
        project.tracks.append(Track());
        target = int(project.tracks.size()) - 1;
        project.tracks[target].kind = TrackKind::audio;
        project.tracks[target].name = name;
    }

    const QUuid link = QUuid::createUuid();
    Clip sound;
    sound.mediaID = picture.mediaID;
    sound.name = picture.name + QStringLiteral(" (sound)");
    sound.start = picture.start;
    sound.inPoint = picture.inPoint;
    sound.duration = picture.duration;
    sound.volume = picture.volume;
    sound.audioFX = picture.audioFX;
    sound.gainDB = picture.gainDB;
    sound.pan = picture.pan;
    sound.fadeIn = picture.fadeIn;
    sound.fadeOut = picture.fadeOut;
    sound.transitionIn = picture.transitionIn;
    sound.speed = picture.speed;
    sound.speedCurve = picture.speedCurve;
    sound.keepPitch = picture.keepPitch;
    sound.reversedFrom = picture.reversedFrom;
    sound.linkID = link;

    QList<Clip>& clips = project.tracks[target].clips;
    clips.append(sound);
    std::stable_sort(
        clips.begin(), clips.end(), [](const Clip& a, const Clip& b) { return a.start < b.start; });

    Clip& pictureNow = project.tracks[source].clips[index];
    pictureNow.muted = true;
    pictureNow.linkID = link;
    pictureNow.audioFX.reset();
    return project.tracks[target].name;
}

void EditorModel::detachAudio(const QUuid& id)
{
    const QString refusal = QStringLiteral("Select a video clip that has sound.");
    const auto at = locate(id);
    if (!at || project_.tracks[at->track].kind != TrackKind::video) {
        setStatus(refusal);
        return;
    }
    const std::optional<MediaItem> media
        = project_.mediaItem(project_.tracks[at->track].clips[at->clip].mediaID);
    if (!media || !media->hasAudio) {
        setStatus(refusal);
        return;
    }
    if (partner(id)) {
        setStatus(QStringLiteral("This clip's sound is already on its own track."));
        return;
    }
    Project next = project_;
    const std::optional<QString> track = separateSound(next, id);
    if (!track) {
        setStatus(refusal);
        return;
    }
    const QString label = separationLabel(project_, next);
    setProject(std::move(next), label);
    setStatus(QStringLiteral(
        "The sound is now on %1, linked to the picture. Right-click \u203A Unlink to move them separately.")
                  .arg(*track));
}

QList<QUuid> EditorModel::clipsWithSoundInPicture(const Project& project)
{
    QList<QUuid> ids;
    for (const Track& track : project.tracks) {
        if (track.kind != TrackKind::video)
            continue;
        for (const Clip& c : track.clips) {
            if (c.linkID || c.muted || c.kind != Clip::ClipKind::media)
                continue;
            const std::optional<MediaItem> media = project.mediaItem(c.mediaID);
            if (media && media->hasAudio && !media->isImage)
                ids.append(c.id);
        }
    }
    return ids;
}

int EditorModel::separateAllVideoSound()
{
    Project next = project_;
    int count = 0;
    // Later separations see the tracks made by earlier ones, so clips that do not overlap share one.
    for (const QUuid& id : clipsWithSoundInPicture(next))
        if (separateSound(next, id))
            ++count;
    if (count > 0) {
        const QString label = separationLabel(project_, next);
        setProject(std::move(next), label);
    }
    return count;
}

void EditorModel::detachAllAudio()
{
    const int n = separateAllVideoSound();
    if (hooks_.noteDetachAllAudio)
        hooks_.noteDetachAllAudio();
    if (n == 0)
        setStatus(QStringLiteral("No video clips with sound to separate."));
    else
        setStatus(QStringLiteral("Separated the sound of %1 clip%2.")
                      .arg(n)
                      .arg(n == 1 ? QString() : QStringLiteral("s")));
}

void EditorModel::separateOlderVideoSound()
{
    const int n = separateAllVideoSound();
    if (n == 0)
        return;
    setStatus(
        QStringLiteral("Moved the sound of %1 video clip%2 onto %3 (linked). Undo puts it back.")
            .arg(n)
            .arg(n == 1 ? QString() : QStringLiteral("s"))
            .arg(n == 1 ? QStringLiteral("its own audio track") : QStringLiteral("their own audio tracks")));
}

void EditorModel::unlink(const QUuid& id)
{
    const std::optional<Clip> self = clip(id);
    if (!self || !self->linkID)
        return;
    const QUuid link = *self->linkID;
    Project next = project_;
    for (Track& track : next.tracks)
        for (Clip& c : track.clips)
            if (c.linkID == link)
                c.linkID.reset();
    setProject(std::move(next), QStringLiteral("Adjust ") + self->name);
    // The picture clip stays muted: the sound now comes only from the sound clip.
    setStatus(QStringLiteral("Unlinked: picture and sound now move separately."));
}

void EditorModel::crossfade(const Cut& cut)
{
    const QList<TransitionPresetRef> presets
        = hooks_.transitionPresets ? hooks_.transitionPresets() : QList<TransitionPresetRef>();
    if (presets.isEmpty())
        return;
    auto preset = std::find_if(presets.cbegin(), presets.cend(),
        [](const TransitionPresetRef& p) { return p.name.toLower().contains(QStringLiteral("dissolve")); });
    if (preset == presets.cend())
        preset = presets.cbegin();
    // A cut whose clip is gone or locked is refused by applyTransitionToCuts with its own status,
    // which must not be replaced by a success message.
    const auto after = locate(cut.id());
    const bool usable = after && !project_.tracks[after->track].locked;
    applyTransitionToCuts(*preset, {cut.id()});
    if (usable)
        setStatus(
            QStringLiteral("Crossfade added. Drag its edge in the timeline or set its length in the panel."));
}

} // namespace tx
