/*
 * Lowers a music track's volume wherever the other tracks have talking. The request checks the
 * track and gathers copies of the clips to listen to, a pool job finds the talking in their files
 * and turns it into timeline seconds, and the result comes back to be applied to the project as it
 * is by then. Between the stages the music is known only by track and clip identifiers, so each is
 * looked up again before anything is written. The volume lines are computed first and written in a
 * separate edit, so nothing is edited when no music needs ducking.
 */
#include "tools/voice/duck_music.h"

#include "editor/edit_scope.h"
#include "editor/editor_document.h"
#include "editor/refusal.h"
#include "platform/sys/scheduler.h"
#include "tools/captions/caption_jobs.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <cmath>

namespace tx::VoiceTools {

namespace {

// One clip to listen to, copied with its file path so that the background job needs nothing from
// the project.
struct Source {
    Clip clip;
    QString path;
};

} // namespace

// The lane is made on the first call and never deleted, so no destructor runs at exit while a job
// might still be using it.
JobLane& pool()
{
    static JobLane* lane = new JobLane(2); // lives for the run of the program
    return *lane;
}

std::optional<QUuid> defaultMusicTrackID(const Project& project)
{
    std::optional<QUuid> best;
    double bestLength = 0;
    for (const Track& t : project.tracks) {
        if (t.kind != TrackKind::audio || t.clips.isEmpty())
            continue;
        double length = 0;
        for (const Clip& c : t.clips)
            length = std::max(length, c.duration);
        // The strict comparison keeps the first of equal tracks; testing best as well lets a track
        // win even when its clips have no length.
        if (!best || length > bestLength) {
            best = t.id;
            bestLength = length;
        }
    }
    return best;
}

namespace {

// The clips with sound on the other tracks (unmuted, not images, not offline): where voices may be.
QList<Source> voiceSources(const EditorDocument& model, const QUuid& musicTrackID)
{
    const Project& p = model.project();
    QList<Source> sources;
    for (const Track& t : p.tracks) {
        if (t.id == musicTrackID || t.muted)
            continue;
        for (const Clip& c : t.clips) {
            if (c.kind != Clip::ClipKind::media || c.muted)
                continue;
            const auto m = p.mediaItem(c.mediaID);
            if (!m || !m->hasAudio || m->isImage || model.offline().contains(m->id))
                continue;
            sources.append({c, m->url.toLocalFile()});
        }
    }
    return sources;
}

// The talking in every source, in timeline seconds, merged across gaps shorter than the setting's.
Ducker::Regions listenForVoices(const QList<Source>& sources, const Ducker::Settings& settings)
{
    Ducker::Regions all;
    for (const Source& s : sources) {
        // Only the part of the file the clip plays is analysed. The regions come back in seconds
        // of the file, so both ends go through timelineTime before clips from different places can
        // be compared.
        const Ducker::Detection d = Ducker::detect(
            s.path, s.clip.inPoint, CaptionCommands::sourceLength(s.clip), settings.thresholdDB);
        for (const auto& [a, b] : d.regions)
            all.push_back(
                {CaptionCommands::timelineTime(s.clip, a), CaptionCommands::timelineTime(s.clip, b)});
    }
    // Clips on different tracks can talk at the same time or right after each other; merging makes
    // one stretch of them, so later counts and sums don't take the same seconds twice.
    return Ducker::merge(all, settings.mergeGap);
}

// The new volume line of each of the music track's clips (each once) ducked under the regions;
// none when the track is gone.
std::optional<QHash<QUuid, Keyframed>> duckedVolumes(const Project& project, const QUuid& trackID,
    const QList<QUuid>& musicClips, const Ducker::Regions& regions, const Ducker::Settings& settings)
{
    const Track* track = nullptr;
    for (const Track& t : project.tracks)
        if (t.id == trackID)
            track = &t;
    if (!track)
        return std::nullopt;
    QHash<QUuid, Keyframed> volumes;
    QSet<QUuid> done;
    for (const Clip& c : track->clips) {
        // Clips added to the track since the request aren't in the list and keep their volume.
        if (!musicClips.contains(c.id) || done.contains(c.id))
            continue;
        done.insert(c.id);
        // A clip with no talking near it gets no entry, so an empty result means there is nothing
        // to duck, while no result means the track is gone.
        if (const auto volume = Ducker::ducked(c, regions, settings))
            volumes.insert(c.id, *volume);
    }
    return volumes;
}

// Gives the music track's clips their ducked volume lines, in place (the first clip of each id).
void setDuckedVolumes(Project& project, const QUuid& trackID, QHash<QUuid, Keyframed> volumes)
{
    Track* track = nullptr;
    for (Track& t : project.tracks)
        if (t.id == trackID)
            track = &t;
    if (!track)
        return;
    for (Clip& c : track->clips)
        if (const auto it = volumes.constFind(c.id); it != volumes.cend()) {
            c.volume = *it;
            // Removing the used entry leaves a second clip with the same identifier unchanged,
            // matching the one line computed for the first.
            volumes.erase(it);
        }
}

// Main thread, once the voices are found: ducks the music in one undo step and says what it did.
void applyDucking(EditorDocument& model, const Ducker::Regions& regions, const Ducker::Settings& settings,
    const QUuid& trackID, const QList<QUuid>& musicClips, const EditScope& scope, const QString& unlock)
{
    if (regions.empty()) {
        model.setStatus({});
        model.alert(QStringLiteral("No talking found"),
            QStringLiteral("The other clips seem to be silent (quieter than ")
                + QString::number(int(settings.thresholdDB))
                + QStringLiteral(" dB), so the music was left alone."));
        return;
    }
    // Worked out from the current project, so a music clip moved while the job ran is ducked at
    // its present place.
    const auto volumes = duckedVolumes(model.project(), trackID, musicClips, regions, settings);
    if (!volumes)
        return; // the track went while the voices were found
    if (volumes->isEmpty()) {
        model.setStatus(QStringLiteral("The voices don't overlap the music, so nothing needed ducking."));
        return;
    }
    // The scope is applied again here because the track may have been locked during the listening;
    // the refusal then shows the same unlock advice as at the start.
    const EditResult ducked = model.edit(QStringLiteral("Duck Music Under Voices"), scope,
        [&](Project& p) { setDuckedVolumes(p, trackID, *volumes); });
    if (ducked.refusedEdit()) {
        showRefusal(model, ducked, RefusalShown::alert, unlock);
        return;
    }
    // Bridged pauses count as talking: speech at 1–2 s and 2.5–4 s with a merge gap of 0.8 is one
    // stretch of 3 s.
    double total = 0;
    for (const auto& [a, b] : regions)
        total += b - a;
    const int count = int(regions.size());
    model.setStatus(QString::asprintf("Ducked the music %.0f dB under %d stretch%s of talking (%.0f s). Undo "
                                      "to put it back; see the volume line on the music clip.",
        settings.amountDB, count, count == 1 ? "" : "es", total));
}

} // namespace

EditResult duckMusic(EditorDocument& model, const QUuid& trackID, const Ducker::Settings& settings)
{
    // Shows the alert and returns the same refusal, so each check below can end the request in one
    // statement.
    const auto refuse = [&model](const QString& title, const QString& message) {
        const EditResult refused = EditResult::refused(title);
        showRefusal(model, refused, RefusalShown::alert, message);
        return refused;
    };
    const Project& p = model.project();
    const Track* music = nullptr;
    for (const Track& t : p.tracks)
        if (t.id == trackID)
            music = &t;
    if (!music || music->clips.isEmpty())
        return refuse(QStringLiteral("Pick the music track"),
            QStringLiteral("Choose the audio track your song is on."));
    // Allows this one track only, matched by identifier so that the scope still works when the
    // edit is made later.
    EditScope scope {[trackID](const Track& t) { return t.id == trackID; }};
    scope.refusal = QStringLiteral("The music track is locked");
    const QString unlock = QStringLiteral("Unlock ") + music->name
        + QStringLiteral(" (the padlock on the track) and try again.");
    if (scope.shutOut(p))
        return refuse(scope.refusal, unlock);
    const QList<Source> sources = voiceSources(model, trackID);
    if (sources.isEmpty())
        return refuse(QStringLiteral("No voices to duck under"),
            QStringLiteral("Ducking listens to the clips with sound on your other tracks (talking on video "
                           "clips, voice-overs). Put some on the timeline first."));
    // Only media clips are ducked. Their identifiers are kept rather than pointers, which a
    // project change during the listening could leave dangling.
    QList<QUuid> musicClips;
    for (const Clip& c : music->clips)
        if (c.kind == Clip::ClipKind::media)
            musicClips.append(c.id);
    const qsizetype n = sources.size();
    model.setStatus(QStringLiteral("Listening for voices in ") + QString::number(n) + QStringLiteral(" clip")
        + (n == 1 ? QString() : QStringLiteral("s")) + QStringLiteral("\u2026"));

    Scheduler* scheduler = &model.scheduler();
    QPointer<EditorDocument> guard(&model);
    // Holds its own copies of the sources and settings, so the background thread never reads the
    // model.
    auto listen = [sources, settings] { return listenForVoices(sources, settings); };
    // The callback follows guard without testing it, so it relies on JobGuard to hold the result
    // back once the model is gone.
    pool().run(std::move(listen), *scheduler, JobGuard(&model),
        [guard, settings, trackID, musicClips, scope, unlock](const Ducker::Regions& regions) {
            applyDucking(*guard, regions, settings, trackID, musicClips, scope, unlock);
        });
    return EditResult::unchanged();
}

} // namespace tx::VoiceTools
