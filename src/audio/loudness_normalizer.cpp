/*
 * Turns measured loudness into a clip gain and writes it to the project. Both entry points go
 * through normalizeClip(), which checks the clip, copies its name, path and time range, and runs
 * the measurement on a job pool. When the result lands, normalizationGain() works out the gain and
 * the clip is looked up again by its id, because the project may have been edited in the meantime.
 * Progress, failure and outcome all go to the model's status line.
 */
#include "audio/loudness_normalizer.h"

#include "audio/audio_edit_hooks.h"
#include "editor/clip_scope.h"
#include "editor/editor_document.h"
#include "editor/refusal.h"
#include "platform/sys/scheduler.h"

#include <QPointer>
#include <algorithm>
#include <utility>

namespace tx {

namespace {

QString oneDecimal(const char* format, double v)
{
    return QString::asprintf(format, v); // C locale
}

// Measures one clip in the background and sets its gain when the result lands. With `lockCounts`
// (a clip Normalize All picked, not one the user named) the gain is set only while the clip's track
// is unlocked: a track locked during the measurement keeps its clips.
void normalizeClip(EditorDocument& model, const QUuid& clipID, LoudnessTarget target, bool lockCounts)
{
    const auto clip = model.clip(clipID);
    const auto media = clip ? model.project().mediaItem(clip->mediaID) : std::nullopt;
    if (!clip || !media || !media->hasAudio) {
        model.setStatus(QStringLiteral("Select a clip with sound."));
        return;
    }
    // Copied now, so the later messages use the name the clip had when the measurement began.
    const QString name = clip->name;
    model.setStatus(QStringLiteral("Measuring the loudness of ") + name + QStringLiteral("\u2026"));

    const AudioEditHooks& hooks = audioEditHooks(model);
    // A hook may replace the measurement or the pool. The chosen function is copied into the job,
    // which therefore doesn't hold on to the hooks.
    auto measure = hooks.measure ? hooks.measure : &Loudness::measure;
    JobLane& pool = hooks.measurePool ? *hooks.measurePool : normalizePool();
    const QString path = media->url.toLocalFile();
    const double start = clip->inPoint;
    const double length = clip->sourceLength();
    QPointer<EditorDocument> guard(&model);
    pool.run([=] { return measure(path, start, length); }, model.scheduler(), JobGuard(&model),
        [=](const std::optional<Loudness::Result>& result) {
            EditorDocument& m = *guard;
            if (!result) {
                m.setStatus(QStringLiteral("Couldn't read the sound of ") + name + QStringLiteral("."));
                return;
            }
            const double g = normalizationGain(*result, target);
            if (lockCounts) {
                const EditResult r
                    = m.edit(QStringLiteral("Adjust ") + name, holdingClips({clipID}), [&](Project& p) {
                          // Searching through a const view keeps Qt's implicitly shared lists from
                          // detaching; only the write to the matching clip goes through the
                          // mutable path. If the clip was deleted during the measurement, the
                          // loops find nothing and the project stays as it is.
                          const QList<Track>& tracks = std::as_const(p.tracks);
                          for (qsizetype t = 0; t < tracks.size(); ++t)
                              for (qsizetype c = 0; c < tracks[t].clips.size(); ++c)
                                  if (tracks[t].clips[c].id == clipID) {
                                      p.tracks[t].clips[c].gainDB = g;
                                      return;
                                  }
                      });
                if (r.refusedEdit()) {
                    showRefusal(m, r);
                    return;
                }
            } else {
                (void)m.update(clipID, [g](Clip& c) { c.gainDB = g; });
            }
            m.setStatus(QStringLiteral("%1 measured %2 LUFS (peak %3 dB). Gain set to %4 dB for %5.")
                            .arg(name, oneDecimal("%.1f", result->lufs), oneDecimal("%.1f", result->peakDB),
                                oneDecimal("%+.1f", g), rawValue(target)));
        });
}

} // namespace

JobLane& normalizePool()
{
    // Created on the first call and never deleted, so no destructor runs at exit while a
    // measurement may still be using the lane.
    static JobLane* lane = new JobLane(2); // lives for the run of the program
    return *lane;
}

double normalizationGain(const Loudness::Result& measured, LoudnessTarget target)
{
    // The gain that would bring the peak to exactly −1 dBFS; it is negative for a clip that
    // already peaks higher. For −20 LUFS with a peak of −3 dB and a goal of −14, the goal asks for
    // +6 dB but the room is 2 dB, so the gain is +2. A near-silent clip at −70 LUFS and −180 dB
    // would ask for +56 and is held to +30.
    const double peakRoom = -1 - measured.peakDB;
    const auto goal = lufs(target);
    double g = goal ? *goal - measured.lufs : peakRoom;
    g = std::min(g, peakRoom);
    return std::clamp(g, -30.0, 30.0);
}

void normalize(EditorDocument& model, const QUuid& clipID, LoudnessTarget target)
{
    normalizeClip(model, clipID, target, false);
}

void normalizeAll(EditorDocument& model, LoudnessTarget target)
{
    if (const AudioEditHooks& hooks = audioEditHooks(model); hooks.noteNormalizeAll)
        hooks.noteNormalizeAll(rawValue(target));
    // The ids are gathered before any measurement starts, since only after all tracks have been
    // seen is it known whether the lock is the sole obstacle. If at least one clip qualifies,
    // those on locked tracks are passed over without a message; if there are no candidates at all,
    // the status line stays unchanged.
    QList<QUuid> ids;
    bool locked = false;
    for (const Track& t : model.project().tracks)
        for (const Clip& c : t.clips) {
            const auto media = model.project().mediaItem(c.mediaID);
            if (c.kind == Clip::ClipKind::media && media && media->hasAudio && !c.muted) {
                if (t.locked)
                    locked = true;
                else
                    ids.append(c.id);
            }
        }
    if (ids.isEmpty() && locked) {
        model.setStatus(EditorDocument::lockedRefusal);
        return;
    }
    for (const QUuid& id : ids)
        normalizeClip(model, id, target, true);
}

} // namespace tx
