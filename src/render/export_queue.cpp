/*
 * Runs exports one at a time, in the order they were added: add() appends a job, runNext() starts
 * the first queued one, and finished() records how it ended and starts the next. The runner works
 * on a copy of the job and may report from another thread; both of its callbacks post to the
 * scheduler, so the list and running_ are changed there and not on the worker. A cancel of the
 * running job is a request to the exporter that names no job, so finished() reads it and then
 * clears it before anything else starts.
 */
#include "render/export_queue.h"

#include "model/error_log.h"
#include "model/serial_queue.h"
#include "platform/sys/clock.h"
#include "platform/sys/scheduler.h"

namespace tx {

ExportQueue::ExportQueue()
    : ExportQueue(Options {})
{
}

ExportQueue::ExportQueue(Options options)
    : scheduler_(options.scheduler ? *options.scheduler : Scheduler::main())
    , clock_(options.clock ? *options.clock : Clock::system())
    , log_(options.log ? *options.log : ErrorLog::shared())
    , options_(std::move(options))
{
    // A supplied runner leaves worker_ null, and the destructor then neither cancels nor waits.
    if (!options_.runner) {
        worker_ = std::make_unique<SerialQueue>("tx.export");
        // The settings as they are when the job starts (main thread), the audio effects included.
        options_.runner = [this](const ExportJob& job, Exporter::Progress progress, Done done) {
            worker_->async(
                [job, settings = options_.settings, progress = std::move(progress), done = std::move(done)] {
                    if (!job.url.isLocalFile()) {
                        // Even a refused job must call done, or running_ would stay true and no
                        // later job would start.
                        done(MediaError::make(MediaError::invalidArgument,
                            QStringLiteral("Exports are written to local folders only.")));
                        return;
                    }
                    done(Exporter::exportProject(
                        job.project, job.url.toLocalFile(), job.format, progress, settings));
                });
        };
    }
}

ExportQueue::~ExportQueue()
{
    *alive_ = false;
    if (running_ && worker_)
        Exporter::cancel();
    worker_.reset(); // waits for the export it runs, which the cancel has stopped
}

ExportQueue& ExportQueue::shared()
{
    static ExportQueue* queue = new ExportQueue(); // lives as long as the process
    return *queue;
}

void ExportQueue::add(const ExportJob& job)
{
    jobs_.push_back(job);
    emit jobsChanged();
    runNext();
}

// The pointer leads into jobs_ and holds only until the list next changes, so the callbacks keep
// the id and look the job up again.
ExportJob* ExportQueue::find(const QUuid& id)
{
    for (ExportJob& job : jobs_)
        if (job.id == id)
            return &job;
    return nullptr;
}

QDateTime ExportQueue::now() const
{
    return QDateTime::fromMSecsSinceEpoch(
        std::chrono::duration_cast<std::chrono::milliseconds>(clock_.wallNow().time_since_epoch()).count());
}

std::optional<double> ExportQueue::remaining(const ExportJob& job) const
{
    return job.remaining(now());
}

void ExportQueue::setStatus(const QString& text)
{
    if (options_.setStatus)
        options_.setStatus(text);
}

void ExportQueue::runNext()
{
    if (running_)
        return;
    ExportJob* next = nullptr;
    for (ExportJob& job : jobs_)
        if (job.state.kind() == ExportJob::State::Kind::queued) {
            next = &job;
            break;
        }
    if (!next)
        return;
    // Set before the signal below, so that a slot calling add() finds the queue busy and starts no
    // second export.
    running_ = true;
    next->state = ExportJob::State::running();
    next->started = now();
    // Copied before the signal, since a slot may change the list and leave next dangling.
    const ExportJob job = *next;
    emit jobsChanged();

    // A callback may arrive after the queue is gone, so it posts through the captured scheduler
    // and touches this only once the flag is found alive and true.
    const std::weak_ptr<bool> alive = alive_;
    Scheduler* scheduler = &scheduler_;
    auto progress = [this, alive, scheduler, id = job.id](double value) {
        scheduler->post([this, alive, id, value] {
            if (alive.expired() || !*alive.lock())
                return;
            if (ExportJob* j = find(id)) {
                j->progress = value;
                emit jobsChanged();
            }
        });
    };
    // The runner must call this exactly once: without it the queue stalls, and a second call would
    // start another job beside the one running.
    auto done = [this, alive, scheduler, job](std::optional<MediaError> error) {
        scheduler->post([this, alive, job, error] {
            if (alive.expired() || !*alive.lock())
                return;
            finished(job, error);
        });
    };
    options_.runner(job, std::move(progress), std::move(done));
}

void ExportQueue::finished(const ExportJob& job, const std::optional<MediaError>& error)
{
    if (!error) {
        if (ExportJob* j = find(job.id)) {
            j->state = ExportJob::State::done();
            j->progress = 1.0;
            j->finished = now();
        }
        playSound(doneSound);
        // Measured from the copy's start time, so it needs no list entry: 90500 ms gives 90.5 s.
        const double taken = job.started ? double(job.started->msecsTo(now())) / 1000.0 : 0.0;
        setStatus(QStringLiteral("Exported %1 in %2.").arg(job.name, clock(taken)));
        if (pending() == 0)
            reveal(job.url);
    } else {
        const bool cancelCode = error->code == Exporter::cancelledCode;
        // A request counts whatever code the error carries, as a stopped export may end with a
        // different one.
        const bool requested = Exporter::wasCancelled();
        if (ExportJob* j = find(job.id))
            j->state = requested || cancelCode ? ExportJob::State::cancelled()
                                               : ExportJob::State::failed(error->message);
        if (!requested) {
            playSound(failedSound);
            const QString sentence
                = QStringLiteral("Export of ") + job.name + QStringLiteral(" failed: ") + error->message;
            setStatus(sentence);
            log_.note(QStringLiteral("export"), sentence,
                QStringLiteral("%1 to %2 (%3 %4)")
                    .arg(Exporter::rawValue(job.format), job.url.toDisplayString(QUrl::PreferLocalFile),
                        error->domain, QString::number(error->code)));
        }
    }
    // Also drops a request that came too late to stop a job that succeeded; left standing, it
    // would mark the next job's failure as a cancel.
    Exporter::clearCancel();
    running_ = false;
    emit jobsChanged();
    runNext();
}

void ExportQueue::cancel(const QUuid& id)
{
    ExportJob* job = find(id);
    if (!job)
        return;
    if (job->state.kind() == ExportJob::State::Kind::running) {
        // The state stays running until the export ends and finished() sets it.
        Exporter::cancel();
    } else if (job->state.kind() == ExportJob::State::Kind::queued) {
        // runNext() picks only queued jobs, so this one is passed over.
        job->state = ExportJob::State::cancelled();
        emit jobsChanged();
    }
}

void ExportQueue::clearFinished()
{
    const qsizetype before = jobs_.size();
    jobs_.removeIf([](const ExportJob& job) { return !job.isActive(); });
    if (jobs_.size() != before)
        emit jobsChanged();
}

void ExportQueue::reveal(const QUrl& url)
{
    // The option goes before the desktop's function; with both empty nothing happens.
    if (const auto& show = options_.reveal ? options_.reveal : desktop_.reveal)
        show(url);
}

void ExportQueue::playSound(const QString& sound)
{
    if (const auto& play = options_.playSound ? options_.playSound : desktop_.playSound)
        play(sound);
}

} // namespace tx
