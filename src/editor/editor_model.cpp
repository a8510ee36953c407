#include "editor/editor_model.h"

#include "editor/drop_queue.h"
#include "editor/editor_services.h"
#include "editor/interaction.h"
#include "editor/live_project.h"
#include "editor/timing_signature.h"
#include "editor/transport.h"
#include "editor/viewport.h"
#include "model/error_log.h"
#include "model/serial_queue.h"
#include "model/watchdog.h"
#include "platform/sys/clock.h"
#include "platform/sys/scheduler.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>

namespace tx {

namespace {

// Media and document files are looked at only as local regular files.
bool isLocalFile(const QUrl& url)
{
    return url.isLocalFile() && QFileInfo(url.toLocalFile()).isFile();
}

} // namespace

// The pending or running preview build. Cancelling only marks it; it stops at its next check.
struct EditorModel::RebuildJob {
    Project snapshot;
    bool force = false;
    bool cancelled = false;
    Scheduler::Handle wait = 0;
};

EditorModel::EditorModel()
    : EditorModel(EditorServices {})
{
}

EditorModel::EditorModel(EditorServices services, QObject* parent)
    : EditorDocument(
        services.clock, services.scheduler, services.live, services.log, std::move(services.hooks), parent)
    , builder_(std::move(services.builder))
    , session_(services.session)
    , transport_(
          std::make_unique<Transport>(*this, std::move(services.player), *clockSource_, *scheduler_, *log_))
    , viewport_(std::make_unique<Viewport>(project_, transport_->clock()))
    , interaction_(std::make_unique<Interaction>())
{
    connect(transport_.get(), &Transport::playheadChanged, this, &EditorModel::playheadChanged);
    connect(transport_.get(), &Transport::transportChanged, this, &EditorModel::transportChanged);
    connect(interaction_.get(), &Interaction::bladeModeChanged, this, &EditorModel::toolsChanged);
    startUp();
}

EditorModel::~EditorModel()
{
    // Late timer firings and builds find the model gone and do nothing.
    *alive_ = false;
    if (openCancel_) // a project file still being read stops, so quitting does not wait for it
        openCancel_->store(true);
    if (rebuildTask_ && rebuildTask_->wait)
        scheduler_->cancel(rebuildTask_->wait);
    cancelHistoryRefresh();
}

double EditorModel::now() const
{
    return clockSource_->now();
}

double EditorModel::safeFps() const
{
    return project_.settings.fps > 0 ? double(project_.settings.fps) : 1.0;
}

void EditorModel::setHooks(EditorHooks hooks)
{
    *hooks_ = std::move(hooks);
}

// ---- Transport forwarders ------------------------------------------------------------------------

bool EditorModel::rebuilding() const
{
    return transport_->rebuilding();
}
PlayheadClock& EditorModel::clock()
{
    return transport_->clock();
}
const PlayheadClock& EditorModel::clock() const
{
    return transport_->clock();
}
double EditorModel::playhead() const
{
    return transport_->playhead();
}
void EditorModel::setPlayhead(double seconds)
{
    transport_->setPlayhead(seconds);
}
bool EditorModel::playing() const
{
    return transport_->playing();
}
bool EditorModel::loop() const
{
    return transport_->loop();
}
void EditorModel::setLoop(bool on)
{
    transport_->setLoop(on);
}
void EditorModel::togglePlay()
{
    transport_->togglePlay();
}
void EditorModel::seek(double seconds, SeekMode mode)
{
    transport_->seek(seconds, mode);
}
void EditorModel::scrub(double seconds)
{
    transport_->scrub(seconds);
}
void EditorModel::dragPlayhead(double seconds)
{
    transport_->dragPlayhead(seconds);
}
void EditorModel::endScrub()
{
    transport_->endScrub();
}
void EditorModel::step(int frames)
{
    transport_->step(frames);
}
bool EditorModel::isScrubbing() const
{
    return transport_->isScrubbing();
}
const ScrubStats& EditorModel::scrubStats() const
{
    return transport_->scrubStats();
}
bool EditorModel::seekInFlight() const
{
    return transport_->seekInFlight();
}
PreviewPlayer& EditorModel::player()
{
    return transport_->player();
}
double EditorModel::playStartWall() const
{
    return transport_->playStartWall();
}
double EditorModel::playStartTime() const
{
    return transport_->playStartTime();
}

// ---- Start-up ------------------------------------------------------------------------------------

void EditorModel::startUp()
{
    transport_->attachPlayer();
    if (session_) {
        // The stand-in document is neither edited nor noted until the session has arrived; a sink
        // that reads at once has restored it by the time restore() returns.
        restoring_ = true;
        std::weak_ptr<bool> alive = alive_;
        session_->restore([this, alive](std::optional<SessionSink::Restored> restored) {
            if (!alive.expired())
                finishRestore(std::move(restored));
        });
        if (restoring_) {
            startOpening(QStringLiteral("Opening your last session\u2026"));
            live_->set(project_);
            scheduleRebuild(true);
        }
        return;
    }
    live_->set(project_);
    scheduleRebuild(true);
}

void EditorModel::finishRestore(std::optional<SessionSink::Restored> restored)
{
    const MainActivity activity("restoring the last session");
    restoring_ = false;
    const bool waited = opening_.has_value();
    if (waited)
        openingEnded();
    if (restored) {
        // Offline before the document, so that the change pipeline's one look at the media the
        // clips show (a walk of every clip) already sees it.
        publish(offline_,
            restored->offline ? *restored->offline : SessionSink::missingMedia(restored->project),
            &EditorModel::mediaChanged);
        suppressUndo_ = true;
        setProject(std::move(restored->project), {});
        suppressUndo_ = false;

        if (restored->fileURL && isLocalFile(*restored->fileURL)) {
            fileURL_ = restored->fileURL;
            dirty_ = restored->dirty;
        } else {
            fileURL_.reset();
            dirty_ = false;
        }
        emit fileStateChanged();
        session_->adopt(project_, fileURL_, dirty_);

        if (!fileURL_)
            setStatus(QStringLiteral("Restored your last session."));
        else
            setStatus(QStringLiteral("Restored your last session (%1).")
                          .arg(QFileInfo(fileURL_->toLocalFile()).fileName()));

        const QList<MediaItem> media = project_.media;
        for (const MediaItem& item : media) {
            if (offline_.contains(item.id))
                continue;
            if (hooks_->generateThumbs)
                hooks_->generateThumbs(*this, item);
            if (item.hasAudio && hooks_->generateWave)
                hooks_->generateWave(*this, item);
        }

        // An ordinary change: when it moves any sound it leaves an undo step and its own status.
        separateSoundOfOlderProject();
        // The build the change pipeline scheduled starts at once, on the timing it took.
        scheduleRebuild(true, signature_, availability_);
    } else {
        live_->set(project_);
        scheduleRebuild(true);
    }
    if (waited)
        for (auto& then : std::exchange(afterOpening_, {}))
            then();
}

void EditorModel::startOpening(const QString& text)
{
    if (!opening_)
        statusBeforeOpening_ = status_;
    opening_ = text;
    setStatus(text);
}

void EditorModel::openingEnded()
{
    // The status line's "Opening …" goes, unless something has replaced it meanwhile.
    if (opening_ && status_ == *opening_)
        setStatus(std::exchange(statusBeforeOpening_, {}));
    opening_.reset();
}

void EditorModel::whenOpened(std::function<void()> then)
{
    if (opening_)
        afterOpening_.push_back(std::move(then));
    else
        then();
}

// ---- Change pipeline -----------------------------------------------------------------------------

void EditorModel::setProject(Project project, const QString& label)
{
    (void)commit(std::move(project), label);
}

EditResult EditorModel::commit(Project project, const QString& label)
{
    Project old = std::exchange(project_, std::move(project));
    const bool changed = !(old == project_);
    snapModel_.rebuild(project_);
    emit documentChanged();
    projectChanged(old, label, changed);
    // Without an undo step (open, restore) the old document may hold the last reference to a
    // quarter of a million clips: they are freed off the main thread.
    DropQueue::drop(std::make_shared<const Project>(std::move(old)));
    return changed ? EditResult::done() : EditResult::unchanged();
}

void EditorModel::projectChanged(const Project& old, const QString& label, bool changed)
{
    if (!suppressUndo_ && changed)
        recordChange(old, label);

    live_->set(project_);

    if (historyStep_)
        refreshPreviewAfterHistory();
    else
        refreshPreview(false);
    noteSession();
}

void EditorModel::refreshPreview(bool settled)
{
    cancelHistoryRefresh(); // this call covers it
    // Both walk every clip: taken once here and handed on.
    TimingSignature signature = TimingSignature::of(project_);
    QString availability = mediaAvailability();
    if (std::exchange(rebuildOwed_, false) || !(signature == signature_) || availability != availability_) {
        scheduleRebuild(settled, std::move(signature), std::move(availability));
        return;
    }
    if (!playing())
        transport_->refreshStill();
}

void EditorModel::refreshPreviewAfterHistory()
{
    // The live project is already current, so the frames drawn meanwhile show the new state where
    // the timing allows; the signature, which walks every clip, is taken once for the burst. A
    // build still waiting for its debounce would build a state the step has left: it is dropped,
    // and owed to the settled state.
    if (rebuildTask_ && rebuildTask_->wait) {
        rebuildTask_->cancelled = true;
        scheduler_->cancel(rebuildTask_->wait);
        rebuildTask_.reset();
        rebuildOwed_ = true;
    }
    if (historyRefresh_)
        scheduler_->cancel(historyRefresh_);
    std::weak_ptr<bool> alive = alive_;
    historyRefresh_ = scheduler_->after(historySettle, [this, alive] {
        if (alive.expired())
            return;
        historyRefresh_ = 0; // fired: its handle is spent
        refreshPreview(true); // the burst has settled already: no second debounce
    });
}

void EditorModel::cancelHistoryRefresh()
{
    if (historyRefresh_)
        scheduler_->cancel(historyRefresh_);
    historyRefresh_ = 0;
}

void EditorModel::noteSession()
{
    if (session_ && !restoring_)
        session_->note(project_, fileURL_, dirty_);
}

void EditorModel::flushSession()
{
    finishSaving(); // a project file still being written is written first, its outcome noted
    const MainActivity activity("writing the session autosave before quitting");
    if (session_)
        session_->flush();
}

void EditorModel::scheduleRebuild(bool force)
{
    scheduleRebuild(force, TimingSignature::of(project_), mediaAvailability());
}

void EditorModel::scheduleRebuild(bool force, TimingSignature signature, QString availability)
{
    signature_ = std::move(signature);
    availability_ = std::move(availability);
    if (rebuildTask_) {
        rebuildTask_->cancelled = true;
        if (rebuildTask_->wait)
            scheduler_->cancel(rebuildTask_->wait);
        rebuildTask_->wait = 0;
    }
    auto job = std::make_shared<RebuildJob>();
    job->snapshot = project_;
    job->force = force;
    rebuildTask_ = job;

    std::weak_ptr<bool> alive = alive_;
    const auto start = [this, alive, job] {
        if (alive.expired())
            return;
        job->wait = 0;
        runBuild(job);
    };
    // A forced build still starts from the event loop, after the caller's own work, but unwaited.
    job->wait = scheduler_->after(force ? 0.0 : rebuildDebounce, start);
}

void EditorModel::runBuild(const std::shared_ptr<RebuildJob>& job)
{
    if (job->cancelled || !builder_)
        return;
    std::weak_ptr<bool> alive = alive_;
    Scheduler* scheduler = scheduler_;
    builder_->build(job->snapshot, false, [this, alive, job, scheduler](CompositionBuilder::Result result) {
        // Any thread: only hand the result to the main thread.
        scheduler->post([this, alive, job, result = std::move(result)]() mutable {
            if (!alive.expired())
                finishBuild(job, std::move(result.movie), std::move(result.error));
        });
    });
}

void EditorModel::finishBuild(
    const std::shared_ptr<RebuildJob>& job, std::optional<BuiltMovie> movie, QString error)
{
    // The live project already holds the current value: this thread is its only writer, and a build
    // never stores the snapshot it built (an edit made since must not be reverted in the preview).
    if (!movie) {
        // A superseded build has nothing to say: its successor reports for itself.
        if (!job->cancelled)
            setStatus(QStringLiteral("Couldn't build the preview: ") + error);
        return;
    }
    if (job->cancelled)
        return;

    transport_->replaceItem(movie->item);
}

// ---- Media state -------------------------------------------------------------------------------

void EditorModel::setOffline(const QSet<QUuid>& ids)
{
    publish(offline_, ids, &EditorModel::mediaChanged);
    if (mediaAvailability() != availability_)
        scheduleRebuild(false);
}

void EditorModel::separateSoundOfOlderProject()
{
    // Looked for first, the media before the clips: a document without such clips (a long
    // caption track) is neither walked twice nor indexed for nothing.
    const bool soundyMedia = std::any_of(project_.media.cbegin(), project_.media.cend(),
        [](const MediaItem& m) { return m.hasAudio && !m.isImage; });
    if (soundyMedia && !clipsWithSoundInPicture(project_).isEmpty())
        (void)separateOlderVideoSound(); // puts what it moved on the status line itself
}

QString EditorModel::mediaAvailability() const
{
    if (project_.media.isEmpty())
        return {}; // no item to list, whatever the clips are
    // Only media that clips show: importing or dropping an unused item builds nothing.
    QSet<QUuid> used;
    for (const Track& track : project_.tracks)
        for (const Clip& clip : track.clips)
            if (clip.mediaID)
                used.insert(*clip.mediaID);
    QString s;
    for (const MediaItem& item : project_.media)
        if (used.contains(item.id))
            s += item.id.toString(QUuid::WithoutBraces) + item.url.toString()
                + (offline_.contains(item.id) ? u'0' : u'1') + u';';
    return s;
}
EditResult EditorModel::shown(EditResult result)
{
    if (result.refusedEdit())
        setStatus(result.status);
    return result;
}

} // namespace tx
