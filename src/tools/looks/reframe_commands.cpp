/*
 * Picks the clips to reframe, has them analysed and planned in the background, and puts the plans
 * into the project as one edit. The public commands gather clip ids and hand them to runReframe,
 * which copies what the job needs so that the analysis never reads the model. Progress and results
 * return through the scheduler and reach the model by a guarded pointer. A new version has to be
 * added and switched to before its clips are gathered, because the run looks clips up in the
 * active sequence. The setup is shared state behind a lock, and each run works from its own copy.
 */
#include "tools/looks/reframe_commands.h"

#include "editor/clip_scope.h"
#include "editor/editor_model.h"
#include "editor/refusal.h"
#include "platform/sys/background_job.h"
#include "platform/sys/processors.h"
#include "platform/sys/scheduler.h"
#include "platform/vision/standard_subject_detector.h"
#include "tools/looks/look_targets.h"
#include "tools/looks/reframe_camera.h"
#include "tools/looks/reframe_tracking.h"

#include <QFileInfo>
#include <QPointer>

#include <atomic>
#include <cmath>
#include <mutex>

namespace tx {

namespace {

// Guards the static inside currentSetup(); hold it for as long as the returned reference is in
// use.
std::mutex setupLock;
// Built on the first call, so the standard detector is not created at program start.
ReframeSetup& currentSetup()
{
    static ReframeSetup setup {std::make_shared<StandardSubjectDetector>(), usableProcessors()};
    return setup;
}

// 1 gives "1 clip"; any other number, 0 included, gives the plural.
QString clips(int n)
{
    return QStringLiteral("%1 clip%2").arg(n).arg(n == 1 ? QString() : QStringLiteral("s"));
}

QString withIntro(const std::optional<QString>& intro, const QString& text)
{
    return intro ? *intro + QLatin1Char(' ') + text : text;
}

// The every-clip rule: left where the program placed it, and of another shape or zoomed further.
bool qualifies(const EditorModel& model, const Clip& clip, SizeD frame, const ReframeOptions& options)
{
    // The margin of 0.001 keeps a zoom that is 1 apart from rounding from counting as extra zoom.
    // autoReframe uses the same limit for a single clip, so change both together.
    return lookAIsFullFramePlacement(clip) && (lookAShapeDiffers(model, clip, frame) || options.zoom > 1.001);
}

// Copies taken on the main thread, so the job keeps working from them whatever is edited
// meanwhile.
struct Job {
    Clip clip;
    MediaItem media;
};

// The name travels with the plan so that the summary can list clips in which no one was found.
struct Result {
    QUuid id;
    QString name;
    Reframe::Plan plan;
};

EditResult refuse(EditorModel& model, const QString& why, RefusalShown where = RefusalShown::statusLine,
    const QString& alertMessage = {})
{
    const EditResult refused = EditResult::refused(why);
    showRefusal(model, refused, where, alertMessage);
    return refused;
}

// Starts the run and returns before it has finished. Refusal here means only that no clip had a
// usable file; a refusal of the later edit is shown by the completion function instead. The intro,
// when given, is put before the first and the last status text, but not before the percentages.
EditResult runReframe(EditorModel& model, const QList<QUuid>& ids, SizeD frame, const ReframeOptions& options,
    const std::optional<QString>& intro)
{
    QList<Job> jobs;
    for (const QUuid& id : ids) {
        const std::optional<Clip> clip = model.clip(id);
        const std::optional<MediaItem> media = clip ? model.project().mediaItem(clip->mediaID) : std::nullopt;
        // Clips without video or whose file is gone are dropped silently, and the run goes on with
        // the rest: with 3 usable clips out of 5, the status speaks of 3 clips.
        if (clip && media && media->hasVideo && QFileInfo(media->url.toLocalFile()).isFile())
            jobs.append({*clip, *media});
    }
    if (jobs.isEmpty())
        return refuse(model,
            QStringLiteral(
                "Auto Reframe: the clips' files can't be found (moved or on an unplugged drive)."));
    QSet<QUuid> jobIDs;
    for (const Job& job : jobs)
        jobIDs.insert(job.clip.id);
    // Built from the clips that became jobs, not from all ids asked for, so a dropped clip has no
    // part in the later edit.
    const EditScope scope = holdingClips(jobIDs);
    const int n = int(jobs.size());
    model.setStatus(withIntro(
        intro, QStringLiteral("Auto Reframe: looking for people in ") + clips(n) + QStringLiteral("\u2026")));

    // The job captures this copy, whose shared pointer keeps the detector alive even if
    // setReframeSetup replaces it during the run; the analysis itself gets only a raw pointer.
    const ReframeSetup setup = reframeSetup();
    Scheduler* scheduler = &model.scheduler();
    QPointer<EditorModel> guard(&model);
    // The analysis stops early once the model is gone; nothing would take its result.
    const CancelFlag cancelled = makeCancelFlag();
    QObject::connect(&model, &QObject::destroyed, [cancelled] { cancelled->store(true); });

    auto analyse = [jobs, frame, options, n, setup, scheduler, guard, cancelled] {
        QList<Result> results;
        for (int j = 0; j < n; ++j) {
            const Job& job = jobs[j];
            // The share of the picture that stays visible after the enlargement. Its width tells
            // the analysis whether a group of people fits in view together.
            const SizeD visible = Reframe::visibleShare(job.media.size, frame, options.zoom);
            const auto progress = [scheduler, guard, j, n](double f) {
                // Each clip counts for an equal part whatever its length: halfway through the
                // second of 4 clips is (1 + 0.5) / 4, shown as 37%.
                const int percent = int((j + f) / n * 100);
                // Progress is called from the analysis workers, so the status is set in a posted
                // function, which first checks that the model still exists.
                scheduler->post([guard, percent] {
                    if (guard)
                        guard->setStatus(QStringLiteral("Auto Reframe: %1%\u2026").arg(percent));
                });
            };
            Reframe::Setup analysis {setup.detector.get(), setup.processors, cancelled.get()};
            // The length is in media seconds: a 10 s clip at speed 2 covers 20 s of its file.
            // Speeds below 0.01 are raised to it, the same floor the planning uses.
            const std::vector<Reframe::Sample> samples = Reframe::analyze(job.media.url.toLocalFile(),
                job.media.isImage, job.clip.inPoint, std::max(job.clip.speed, 0.01) * job.clip.duration,
                options.step, visible.width, progress, analysis);
            // A cancelled analysis returns no samples; planning from that would produce a centred
            // clip nobody asked for.
            if (cancelled->load())
                break;
            results.append({job.clip.id, job.clip.name,
                Reframe::plan(samples, job.clip.inPoint, job.clip.speed, job.clip.flipX.value_or(false),
                    job.media.size, frame, options)});
        }
        return results;
    };
    reframeJobPool().run(std::move(analyse), *scheduler, JobGuard(&model).withCancel(cancelled),
        [guard, intro, scope](const QList<Result>& results) {
            // The pointer is used without a test, so this function must run only while the model
            // exists.
            EditorModel& model = *guard;
            int keys = 0;
            QStringList nobody;
            // One edit for all plans makes the whole run a single undo step. The lambda also fills
            // the key count and the list of names, which are read only once the edit has been
            // accepted.
            const EditResult edited = model.edit(QStringLiteral("Auto Reframe"), scope, [&](Project& next) {
                for (const Result& r : results) {
                    // Just these three values are assigned on the project's own clip; the job's
                    // older copy is not put back, so other changes made during the analysis stay.
                    lookAUpdate(next, r.id, [&r](Clip& c) {
                        c.transform.scale = Keyframed(r.plan.scale);
                        c.transform.x = r.plan.x;
                        c.transform.y = r.plan.y;
                    });
                    keys += r.plan.keyCount();
                    // Such a clip still gets its plan, which covers the frame and stays centred;
                    // it is only mentioned in the summary.
                    if (r.plan.found == 0)
                        nobody << r.name;
                }
            });
            if (edited.refusedEdit()) {
                showRefusal(model, edited);
                return;
            }
            QString status = QStringLiteral("Reframed ") + clips(int(results.size()))
                + QStringLiteral(" (%1 camera keyframes). Fine-tune with Position in the clip's settings.")
                      .arg(keys);
            // At most three names are listed: five clips give the first three followed by an
            // ellipsis.
            if (!nobody.isEmpty())
                status += QStringLiteral(" No one was found in ")
                    + nobody.mid(0, 3).join(QStringLiteral(", "))
                    + (nobody.size() >= 4 ? QStringLiteral("\u2026") : QString()) + QStringLiteral(", so ")
                    + (nobody.size() == 1 ? QStringLiteral("it's") : QStringLiteral("they're"))
                    + QStringLiteral(" centred.");
            model.setStatus(withIntro(intro, status));
        });
    return EditResult::unchanged();
}

} // namespace

// Affects later runs only; one already started keeps the copy it took.
void setReframeSetup(ReframeSetup setup)
{
    const std::lock_guard guard(setupLock);
    currentSetup() = std::move(setup);
}

ReframeSetup reframeSetup()
{
    const std::lock_guard guard(setupLock);
    return currentSetup();
}

// The number of jobs at once is fixed at the first call and does not follow
// ReframeSetup::processors.
JobLane& reframeJobPool()
{
    static JobLane* lane = new JobLane(usableProcessors()); // lives for the run of the program
    return *lane;
}

EditResult autoReframe(EditorModel& model, bool everyClip, const ReframeOptions& options)
{
    const LookTargets targets = lookATargets(model, everyClip);
    if (targets.clips.isEmpty())
        return targets.refusal;
    const SizeD frame = model.project().settings.renderSize();
    QList<QUuid> ids;
    if (everyClip) {
        for (const Clip& c : targets.clips)
            if (qualifies(model, c, frame, options))
                ids.append(c.id);
        if (ids.isEmpty())
            return refuse(model,
                QStringLiteral("Every clip already fills the frame (or has been placed by hand), "
                               "so there's nothing to reframe."));
    } else {
        const Clip& clip = targets.clips.front();
        // Unlike the every-clip rule, this does not ask whether the clip was placed by hand:
        // choosing one clip is enough to have its placement replaced.
        if (!lookAShapeDiffers(model, clip, frame) && options.zoom <= 1.001) {
            return refuse(model, QStringLiteral("This clip already fills the frame"), RefusalShown::alert,
                QStringLiteral(
                    "Auto Reframe follows the person when the clip is a different shape from the frame "
                    "(for example a wide video in a vertical project).\n\nTo follow someone inside a "
                    "clip that already fits, open Auto Reframe\u2026 and choose some extra zoom, or make "
                    "a vertical version of the sequence."));
        }
        ids.append(clip.id);
    }
    return runReframe(model, ids, frame, options, std::nullopt);
}

// Works in a fixed order: copy the tracks, add the copy as a parked sequence, switch to it, then
// reframe its clips.
EditResult makeReframedVersion(
    EditorModel& model, int width, int height, const QString& label, const ReframeOptions& options)
{
    const Project& now = model.project();
    bool any = false;
    for (const Track& t : now.tracks)
        any = any || !t.clips.isEmpty();
    if (!any)
        return refuse(model, QStringLiteral("The timeline is empty"), RefusalShown::alert,
            QStringLiteral("Put some clips on the timeline first, then make the ") + label
                + QStringLiteral(" version."));
    QList<Track> tracks = now.tracks;
    // The originals stay in the project, so the copies need ids of their own; otherwise a lookup
    // by id could not tell a copy from its original.
    for (Track& t : tracks) {
        t.id = QUuid::createUuid();
        for (Clip& c : t.clips)
            c.id = QUuid::createUuid();
    }
    SequenceStore store;
    store.name
        = model.uniqueSequenceName(now.sequenceTitle() + QStringLiteral(" (") + label + QStringLiteral(")"));
    store.tracks = tracks;
    store.markers = now.markers;
    ProjectSettings settings = now.settings;
    settings.width = width;
    settings.height = height;
    store.settings = settings;
    const QUuid id = store.id;
    const QString name = store.name;
    // A parked sequence: the active one's tracks stay as they are.
    const EditResult made = model.edit(QStringLiteral("New sequence"), noTracks(), [&store](Project& p) {
        // Parked sequences keep their present size when the active size changes with the switch.
        if (p.otherSequences)
            for (SequenceStore& s : *p.otherSequences)
                if (!s.settings)
                    s.settings = p.settings;
        if (!p.otherSequences)
            p.otherSequences = QList<SequenceStore> {};
        p.otherSequences->prepend(store);
    });
    if (made.refusedEdit())
        return made;
    // A new parked sequence with this id: the switch cannot be refused.
    (void)model.switchSequence(id);

    // Gathered only after the switch, so these are the copied clips with their new ids, measured
    // against the new frame.
    const SizeD frame {double(width), double(height)};
    QList<QUuid> ids;
    for (const Clip& c : lookAPictureClips(model))
        if (qualifies(model, c, frame, options))
            ids.append(c.id);
    const QString intro = QStringLiteral("Made \"%1\" as %2\u00d7%3.").arg(name).arg(width).arg(height);
    if (ids.isEmpty()) {
        model.setStatus(intro.chopped(1) + QStringLiteral(". Every clip already fits that shape."));
        return made;
    }
    // The new version stands even when its reframe cannot run.
    (void)runReframe(model, ids, frame, options, intro);
    // Reports the edit that added the sequence, whatever became of the reframe.
    return made;
}

// The size is worked out before the switch, from the sequence being copied: 1920×1080 as vertical
// gives 1080×1920.
EditResult makeShapeVersion(const ReframeShape& shape, EditorModel& model, const ReframeOptions& options)
{
    const auto [w, h] = shape.size(model.project().settings);
    return makeReframedVersion(model, w, h, shape.label(), options);
}

} // namespace tx
