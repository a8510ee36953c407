// Separating a video clip's sound onto a linked clip of an audio track, and the links between a
// picture clip and its sound. Times are timeline seconds.
#include "editor/clip_scope.h"
#include "editor/editor_model.h"
#include "editor/editor_services.h"
#include "editor/track_names.h"
#include "editor/transition_preset_ref.h"
#include "platform/sys/same_instant.h"

#include <QHash>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

namespace tx {

namespace {

// Touching clips, and overlaps of the same instant or less, do not count.
bool overlaps(const Clip& a, const Clip& b)
{
    return a.start < b.end() - kSameInstant && a.end() > b.start + kSameInstant;
}

// The media item a project finds for each id: the first of that id.
QHash<QUuid, const MediaItem*> firstOfEachID(const QList<MediaItem>& media)
{
    QHash<QUuid, const MediaItem*> out;
    out.reserve(media.size());
    for (const MediaItem& m : media)
        if (!out.contains(m.id))
            out.insert(m.id, &m);
    return out;
}

// Separates the sound of video clips one after another on one project, each seeing the sound
// clips and tracks the earlier ones made, as repeated single separations would, but without
// walking the project for every clip: clips are found through an index made once, the audio
// tracks' busy time is kept as merged spans, and the sound clips wait to be added until finish(),
// which sorts each receiving track once (the stable sort of the track with all of them appended
// in order, as sorting after every append gives).
class SoundSeparation {
public:
    explicit SoundSeparation(Project& project)
        : project_(project)
    {
        for (int t = 0; t < project.tracks.size(); ++t) {
            const QList<Clip>& clips = std::as_const(project.tracks)[t].clips;
            for (int c = 0; c < clips.size(); ++c)
                if (!where_.contains(clips[c].id)) // the first clip with an id is the one found
                    where_.insert(clips[c].id, {t, c});
        }
        media_ = firstOfEachID(project.media);
    }

    std::optional<QString> separate(const QUuid& clipID)
    {
        const auto at = where_.constFind(clipID);
        if (at == where_.cend())
            return std::nullopt;
        const auto [source, index] = *at;
        if (project_.tracks[source].kind != TrackKind::video)
            return std::nullopt;
        // Separation never reorders video tracks nor adds to them, so the index stays good.
        const Clip picture = std::as_const(project_.tracks)[source].clips[index];
        if (picture.linkID || !picture.mediaID)
            return std::nullopt;
        const MediaItem* media = media_.value(*picture.mediaID);
        if (!media || !media->hasAudio)
            return std::nullopt;

        int target = -1;
        for (int t = 0; t < project_.tracks.size() && target < 0; ++t) {
            const Track& track = std::as_const(project_.tracks)[t];
            if (track.kind == TrackKind::audio && !track.locked && !busy(t, picture))
                target = t;
        }
        if (target < 0) {
            // Made in place: GCC 12 at -O3 takes the empty optionals of a local Track copied into
            // the list for uninitialized.
            const QString name = nextTrackName(project_.tracks, TrackKind::audio);
            project_.tracks.append(Track());
            target = int(project_.tracks.size()) - 1;
            project_.tracks[target].kind = TrackKind::audio;
            project_.tracks[target].name = name;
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
        occupy(target, sound);
        added_[target].push_back(std::move(sound));

        Clip& pictureNow = project_.tracks[source].clips[index];
        pictureNow.muted = true;
        pictureNow.linkID = link;
        pictureNow.audioFX.reset();
        return project_.tracks[target].name;
    }

    void finish()
    {
        const auto earlier = [](const Clip& a, const Clip& b) { return a.start < b.start; };
        for (auto& [t, sounds] : added_) {
            QList<Clip>& clips = project_.tracks[t].clips;
            const qsizetype before = clips.size();
            // Both parts in time order, as they usually are, merge in one pass; the merge keeps
            // the track's own clips first among equal starts, as the stable sort does.
            const bool merge = std::is_sorted(clips.cbegin(), clips.cend(), earlier)
                && std::is_sorted(sounds.cbegin(), sounds.cend(), earlier);
            clips.reserve(before + qsizetype(sounds.size()));
            for (Clip& c : sounds)
                clips.append(std::move(c));
            if (merge)
                std::inplace_merge(clips.begin(), clips.begin() + before, clips.end(), earlier);
            else
                std::stable_sort(clips.begin(), clips.end(), earlier);
        }
        added_.clear();
    }

private:
    // The time a track's clips take, as spans merged where they touch or overlap. Without it
    // (a clip that ends before it starts, or is not a number) the track is walked clip by clip.
    struct Busy {
        std::map<double, double> spans; // start to end, disjoint, ends rising with starts
        bool walk = false;
    };

    static bool regular(const Clip& c) { return c.start <= c.end(); }

    Busy& busyOf(int t)
    {
        auto [it, made] = busy_.try_emplace(t);
        if (made)
            for (const Clip& c : std::as_const(project_.tracks)[t].clips)
                add(it->second, c);
        return it->second;
    }

    static void add(Busy& busy, const Clip& c)
    {
        if (!regular(c)) {
            busy.walk = true;
            return;
        }
        double a = c.start, b = c.end();
        auto it = busy.spans.upper_bound(a);
        if (it != busy.spans.begin() && std::prev(it)->second >= a)
            --it;
        while (it != busy.spans.end() && it->first <= b) {
            a = std::min(a, it->first);
            b = std::max(b, it->second);
            it = busy.spans.erase(it);
        }
        busy.spans.emplace(a, b);
    }

    void occupy(int t, const Clip& c) { add(busyOf(t), c); }

    // Whether a clip of track t overlaps the picture by more than the same instant.
    bool busy(int t, const Clip& picture)
    {
        const double from = picture.start + kSameInstant, to = picture.end() - kSameInstant;
        Busy& b = busyOf(t);
        // A picture of two milliseconds or less asks whether a clip spans it, which merged spans
        // cannot answer.
        if (b.walk || !(from < to)) {
            const auto hit = [&](const Clip& c) { return overlaps(c, picture); };
            const QList<Clip>& clips = std::as_const(project_.tracks)[t].clips;
            const auto added = added_.find(t);
            return std::any_of(clips.cbegin(), clips.cend(), hit)
                || (added != added_.end() && std::any_of(added->second.cbegin(), added->second.cend(), hit));
        }
        // The span starting last before `to` reaches furthest of all that start before it.
        auto it = b.spans.lower_bound(to);
        if (it == b.spans.begin())
            return false;
        return std::prev(it)->second > from;
    }

    Project& project_;
    QHash<QUuid, std::pair<int, int>> where_; // clip id to (track, clip) indices
    QHash<QUuid, const MediaItem*> media_; // media never change here
    std::map<int, Busy> busy_; // audio tracks looked at so far
    std::map<int, std::vector<Clip>> added_; // sound clips waiting for their track, in order
};

} // namespace

std::optional<QString> EditorModel::separateSound(Project& project, const QUuid& clipID)
{
    SoundSeparation separation(project);
    std::optional<QString> track = separation.separate(clipID);
    separation.finish();
    return track;
}

EditResult EditorModel::detachAudio(const QUuid& id)
{
    const QString refusal = QStringLiteral("Select a video clip that has sound.");
    const auto at = locate(id);
    if (!at || project_.tracks[at->track].kind != TrackKind::video)
        return shown(EditResult::refused(refusal));
    const std::optional<MediaItem> media
        = project_.mediaItem(project_.tracks[at->track].clips[at->clip].mediaID);
    if (!media || !media->hasAudio)
        return shown(EditResult::refused(refusal));
    if (partner(id))
        return shown(EditResult::refused(QStringLiteral("This clip's sound is already on its own track.")));
    // The picture clip is muted and linked, so its own track must be open; the sound goes onto an
    // unlocked audio track or a new one.
    if (project_.tracks[at->track].locked)
        return shown(EditResult::refused(lockedRefusal));
    const QUuid own = project_.tracks[at->track].id;
    EditScope scope;
    scope.candidate = [own](const Track& t) { return t.id == own || t.kind == TrackKind::audio; };
    std::optional<QString> track;
    QString label = QStringLiteral("Cut");
    const EditResult result = shown(tryEdit(label, scope, [&](Project& p) {
        const qsizetype tracks = p.tracks.size();
        track = separateSound(p, id);
        // See separateAllVideoSound.
        if (p.tracks.size() > tracks)
            label = QStringLiteral("Add track");
        return track ? QString() : refusal;
    }));
    if (!result.changed)
        return result;
    setStatus(QStringLiteral(
        "The sound is now on %1, linked to the picture. Right-click \u203A Unlink to move them separately.")
                  .arg(*track));
    return result;
}

QList<QUuid> EditorModel::clipsWithSoundInPicture(const Project& project)
{
    const QHash<QUuid, const MediaItem*> media = firstOfEachID(project.media);
    QList<QUuid> ids;
    for (const Track& track : project.tracks) {
        if (track.kind != TrackKind::video)
            continue;
        for (const Clip& c : track.clips) {
            if (c.linkID || c.muted || c.kind != Clip::ClipKind::media || !c.mediaID)
                continue;
            const MediaItem* m = media.value(*c.mediaID);
            if (m && m->hasAudio && !m->isImage)
                ids.append(c.id);
        }
    }
    return ids;
}

EditResult EditorModel::separateAllVideoSound(int* count)
{
    int n = 0;
    QString label = QStringLiteral("Cut");
    // A clip on a locked video track keeps its sound; the sound goes onto unlocked audio tracks.
    QSet<QUuid> held;
    for (const Track& t : project_.tracks)
        if (t.kind == TrackKind::video && t.locked)
            for (const Clip& c : t.clips)
                held.insert(c.id);
    QList<QUuid> ids = clipsWithSoundInPicture(project_);
    ids.removeIf([&held](const QUuid& id) { return held.contains(id); });
    const EditResult result = tryEdit(label, EditScope {}, [&](Project& p) {
        const qsizetype tracks = p.tracks.size();
        // Later separations see the tracks made by earlier ones, so clips that do not overlap
        // share one.
        SoundSeparation separation(p);
        for (const QUuid& id : ids)
            if (separation.separate(id))
                ++n;
        separation.finish();
        // A separation that needed a new audio track adds a track; one onto existing tracks
        // splits the footage's sound off as a new piece of the same media, which counts as a cut.
        if (p.tracks.size() > tracks)
            label = QStringLiteral("Add track");
        return n > 0 ? QString() : QStringLiteral("No video clips with sound to separate.");
    });
    if (count)
        *count = n;
    return result;
}

EditResult EditorModel::detachAllAudio()
{
    int n = 0;
    const EditResult result = separateAllVideoSound(&n);
    if (hooks_->noteDetachAllAudio)
        hooks_->noteDetachAllAudio();
    if (n == 0)
        return shown(result.refusedEdit()
                ? result
                : EditResult::refused(QStringLiteral("No video clips with sound to separate.")));
    setStatus(QStringLiteral("Separated the sound of %1 clip%2.")
                  .arg(n)
                  .arg(n == 1 ? QString() : QStringLiteral("s")));
    return result;
}

EditResult EditorModel::separateOlderVideoSound()
{
    int n = 0;
    const EditResult result = separateAllVideoSound(&n);
    if (n == 0)
        return result;
    setStatus(
        QStringLiteral("Moved the sound of %1 video clip%2 onto %3 (linked). Undo puts it back.")
            .arg(n)
            .arg(n == 1 ? QString() : QStringLiteral("s"))
            .arg(n == 1 ? QStringLiteral("its own audio track") : QStringLiteral("their own audio tracks")));
    return result;
}

EditResult EditorModel::unlink(const QUuid& id)
{
    const std::optional<Clip> self = clip(id);
    if (!self || !self->linkID)
        return EditResult::unchanged();
    const QUuid link = *self->linkID;
    // Every clip of the link changes: each of their tracks must be open.
    QSet<QUuid> linked;
    for (const Track& track : project_.tracks)
        for (const Clip& c : track.clips)
            if (c.linkID == link)
                linked.insert(c.id);
    const EditScope scope = holdingClips(linked);
    if (std::any_of(project_.tracks.cbegin(), project_.tracks.cend(),
            [&](const Track& t) { return scope.isCandidate(t) && !scope.allows(t); }))
        return shown(EditResult::refused(lockedRefusal));
    const EditResult result = shown(edit(QStringLiteral("Adjust ") + self->name, scope, [&](Project& p) {
        for (Track& track : p.tracks)
            if (scope.isCandidate(track))
                for (Clip& c : track.clips)
                    if (c.linkID == link)
                        c.linkID.reset();
    }));
    // The picture clip stays muted: the sound now comes only from the sound clip.
    if (result.changed)
        setStatus(QStringLiteral("Unlinked: picture and sound now move separately."));
    return result;
}

EditResult EditorModel::crossfade(const Cut& cut)
{
    const QList<TransitionPresetRef> presets
        = hooks_->transitionPresets ? hooks_->transitionPresets() : QList<TransitionPresetRef>();
    if (presets.isEmpty())
        return EditResult::unchanged();
    auto preset = std::find_if(presets.cbegin(), presets.cend(),
        [](const TransitionPresetRef& p) { return p.name.toLower().contains(QStringLiteral("dissolve")); });
    if (preset == presets.cend())
        preset = presets.cbegin();
    // A cut whose clip is gone or locked is refused by applyTransitionToCuts with its own status,
    // which must not be replaced by a success message.
    const EditResult result = applyTransitionToCuts(*preset, {cut.id()});
    if (!result.refusedEdit())
        setStatus(
            QStringLiteral("Crossfade added. Drag its edge in the timeline or set its length in the panel."));
    return result;
}

} // namespace tx
