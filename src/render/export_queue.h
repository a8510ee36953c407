// The one background export queue: jobs run one after another through the exporter while the user
// keeps editing. Publishes every change of its jobs (jobsChanged) to the exports badge and list,
// plays "Glass" or "Basso" and writes the editor's status sentence when a job ends, notes why an
// export failed in the log, and shows the result in the file manager when the last waiting job is
// done. The sound and the file manager are the desktop's: the composition root connects them
// (ExportDesktopHooks); unconnected, nothing is played or shown.
//
// Everything here belongs to the main thread. A job's export runs on the queue's worker thread;
// its progress and its end come back through the scheduler.
#pragma once

#include "editor/export_queue_sink.h"
#include "render/exporter.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>

namespace tx {

class Clock;
class ErrorLog;
class Scheduler;
class SerialQueue;

// What a finished job does on the desktop; src/app connects both (null: nothing happens).
struct ExportDesktopHooks {
    // Plays a named sound once: ExportQueue::doneSound or ExportQueue::failedSound.
    std::function<void(const QString& sound)> playSound;
    // Shows a finished export in the file manager.
    std::function<void(const QUrl& url)> reveal;

    // Every member once, for the composition root's check that it connects each.
    template <class V> friend void hookMembers(V& v, const ExportDesktopHooks& h)
    {
        v.req("playSound", h.playSound);
        v.req("reveal", h.reveal);
    }
};

class ExportQueue : public QObject, public ExportQueueSink {
    Q_OBJECT
public:
    // Called exactly once, from any thread, with the export's error or none on success.
    using Done = std::function<void(std::optional<MediaError>)>;
    // Starts the export of a job and returns at once; progress and done may come from any thread.
    using Runner = std::function<void(const ExportJob& job, Exporter::Progress progress, Done done)>;

    struct Options {
        Scheduler* scheduler = nullptr; // null: Scheduler::main()
        const Clock* clock = nullptr; // for the start and finish dates; null: the system clock
        Runner runner; // null: Exporter::exportProject on the queue's worker thread
        Exporter::Settings settings; // of the default runner
        std::function<void(const QString& sound)> playSound; // null: desktop().playSound
        std::function<void(const QUrl& url)> reveal; // null: desktop().reveal
        // The editor's status line; null: none until setStatusSink gives one.
        std::function<void(const QString& text)> setStatus;
        ErrorLog* log = nullptr; // where failed exports are noted; null: ErrorLog::shared()
    };

    // The sounds of a job's end.
    static inline const QString doneSound = QStringLiteral("Glass");
    static inline const QString failedSound = QStringLiteral("Basso");

    ExportQueue();
    explicit ExportQueue(Options options);
    ~ExportQueue() override;

    // The queue of the process, created on first use on the main thread.
    static ExportQueue& shared();

    void add(const ExportJob& job) override;
    QList<ExportJob> jobs() const override { return jobs_; }
    // A waiting job is cancelled at once; the running one is asked to stop and becomes cancelled
    // when its export ends. Other states and unknown ids: nothing.
    void cancel(const QUuid& id);
    // Removes the done, failed and cancelled jobs, keeping the order of the others.
    void clearFinished();
    // Shows a finished export in the file manager.
    void reveal(const QUrl& url);
    // The desktop actions the options leave null; the composition root connects them.
    ExportDesktopHooks& desktop() { return desktop_; }
    const ExportDesktopHooks& desktop() const { return desktop_; }
    // Where the sentence at a job's end goes; the composition root gives the editor's status line.
    void setStatusSink(std::function<void(const QString& text)> sink)
    {
        options_.setStatus = std::move(sink);
    }
    // The catalogue effects the default runner's exports mix with, from the next job on; the
    // composition root gives the program's.
    void setAudioEffects(std::shared_ptr<HVFX> effects)
    {
        options_.settings.build.audioEffects = std::move(effects);
    }

    std::optional<ExportJob> active() const { return activeExport(jobs_); }
    int pending() const { return pendingExports(jobs_); }
    bool running() const { return running_; }
    std::optional<double> remaining(const ExportJob& job) const;
    static QString clock(double seconds) { return exportClock(seconds); }

signals:
    void jobsChanged();

private:
    void runNext();
    void finished(const ExportJob& started, const std::optional<MediaError>& error);
    ExportJob* find(const QUuid& id);
    QDateTime now() const;
    void setStatus(const QString& text);
    void playSound(const QString& sound);

    Scheduler& scheduler_;
    const Clock& clock_;
    ErrorLog& log_;
    Options options_;
    ExportDesktopHooks desktop_;
    QList<ExportJob> jobs_;
    bool running_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true); // callbacks check it
    std::unique_ptr<SerialQueue> worker_; // the default runner's thread
};

} // namespace tx
