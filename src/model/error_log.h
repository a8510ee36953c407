// The application's one log: "Tavrix Log.txt" in the "Logs" folder of the support folder, to which
// every subsystem appends time-stamped entries. Entries are formatted on the calling thread (any
// thread) and written by the log's own serial worker thread, each forced to disk, so the file
// survives a crash. The file is rotated by size and old rotated files pruned when the first entry
// of a run opens it. start() adds the crash, signal, freeze, memory and quit monitoring.
#pragma once

#include "platform/sys/clock.h"

#include <QString>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

namespace tx {

class MemoryMonitor;
class SerialQueue;
class Watchdog;

class ErrorLog {
public:
    static inline const QString fileName = QStringLiteral("Tavrix Log.txt");
    static inline const QString noLogText
        = QStringLiteral("Nothing has been written to the log yet. That's good news.");
    // A log bigger than this (bytes) is moved aside when a run first opens it.
    static constexpr qint64 rotateAboveBytes = 5'000'000;
    // How many files whose names begin with "Tavrix Log" are kept, the current one included.
    static constexpr int keepFiles = 20;

    // Shows a path in the desktop's file browser; selectFile is false when path is a folder.
    using Revealer = std::function<void(const QString& path, bool selectFile)>;

    // folder: returns the "Logs" folder; empty means ErrorLog::folder(). The clock gives the time
    // of each line, of rotation and of timed steps.
    explicit ErrorLog(Clock& clock = Clock::system(), std::function<QString()> folder = {});
    // Writes what is queued, then stops the worker and the monitoring.
    ~ErrorLog();
    ErrorLog(const ErrorLog&) = delete;
    ErrorLog& operator=(const ErrorLog&) = delete;

    // The one log of the process; never destroyed.
    static ErrorLog& shared();
    // The "Logs" folder inside AppFolders::support(), created on every call (failures ignored).
    static QString folder();

    // This log's folder (created on every call) and file.
    QString logFolder() const;
    QString filePath() const;

    // Formats one entry and queues it; never blocks on the disk. Any thread.
    void note(const QString& level, const QString& message, const QString& detail = {});
    void info(const QString& message, const QString& detail = {})
    {
        note(QStringLiteral("info"), message, detail);
    }
    void error(const QString& message, const QString& detail = {})
    {
        note(QStringLiteral("error"), message, detail);
    }

    // What the program is doing right now, quoted by crash and freeze entries. Any thread.
    QString doing() const;
    void setDoing(const QString& text);

    // Runs body with doing() set to label, restores it afterwards (also when body throws) and
    // notes a "slow" entry when it took longer than slowerThan seconds. Returns body's result.
    template <class Body> auto time(const QString& label, double slowerThan, Body&& body) -> decltype(body())
    {
        TimedStep step(*this, label, slowerThan);
        return std::forward<Body>(body)();
    }
    template <class Body> auto time(const QString& label, Body&& body) -> decltype(body())
    {
        return time(label, 1.0, std::forward<Body>(body));
    }

    // The same for work that finishes later: body gets a done callback to call once when the work
    // has ended (on any thread). If body throws before that, the step ends there.
    using AsyncBody = std::function<void(std::function<void()> done)>;
    void timeAsync(const QString& label, double slowerThan, const AsyncBody& body);
    void timeAsync(const QString& label, const AsyncBody& body) { timeAsync(label, 1.0, body); }

    // The end of the log file: the last lastLines pieces between line feeds (a file ending in a
    // line feed has an empty last piece), or the whole file when it has no more; noLogText when
    // the file cannot be read. Reads the file directly, without waiting for queued entries.
    QString text(int lastLines = 1500) const;

    // Shows the log file in the file browser, or the "Logs" folder when there is no log file yet.
    void reveal(const Revealer& show = defaultRevealer()) const;
    // Opens the containing folder with xdg-open (a file cannot be selected that way).
    static Revealer defaultRevealer();

    // The problem report of the shared log: header, time, machine line, project line and the last
    // 400 lines of the file. Main thread (it reads the editor's project).
    static QString report();
    // "<model> · <processor> · level <level> · <n> cores · <g> GB · Linux <distribution> · Tavrix
    // <version>" (ProblemReport::machineSummary). Any thread.
    static QString machineSummary();
    // The open project's counts, or "no project open". Main thread.
    static QString projectSummary();

    // Waits until every entry queued so far is on disk. Returns at once on the log's own thread.
    void flush();

    // Starts the monitoring, once per process, on the main thread after launch: a ruler line and
    // the "start" entry, handlers for uncaught exceptions and fatal signals, the watchdog thread,
    // the memory monitor, the "quit" entry when the application quits, and a normal quit on
    // SIGTERM, SIGINT and SIGHUP, which first calls beforeSignalQuit (flush the session there).
    void start(std::function<void()> beforeSignalQuit = {});

    // "yyyy-MM-dd HH:mm:ss" in the local time zone, as at the start of every line.
    static QString timestamp(Clock::WallTime t);
    // The entry text without its final line feed, as note() queues it.
    static QString formatEntry(
        const QString& stamp, const QString& level, const QString& message, const QString& detail);
    // "Tavrix closed normally after N minutes", N the whole minutes nearest to secondsRunning.
    static QString quitMessage(double secondsRunning);
    // "Tavrix Log 2024-05-06T07-08-09.txt" for a rotation at that UTC time.
    static QString rotatedName(Clock::WallTime t);

    const Clock& clock() const { return clock_; }

private:
    class TimedStep {
    public:
        TimedStep(ErrorLog& log, const QString& label, double slowerThan);
        ~TimedStep();
        TimedStep(const TimedStep&) = delete;
        TimedStep& operator=(const TimedStep&) = delete;

    private:
        ErrorLog& log_;
        QString label_;
        QString before_;
        double slowerThan_;
        double started_;
    };

    // Queues one entry, written unchanged plus a line feed.
    void put(const QString& entry);
    // Log thread only: opens, rotates and prunes.
    void open();
    void prune();
    void writeQuitEntry();

    Clock& clock_;
    std::function<QString()> folder_;
    std::unique_ptr<SerialQueue> q_;
    int handle_ = -1; // log thread only
    double startedAt_;
    mutable std::mutex doingLock_;
    QString doing_ = QStringLiteral("starting up");
    bool mirrorDoing_ = false; // keep the signal handler's copy of doing up to date
    std::unique_ptr<Watchdog> watchdog_;
    std::unique_ptr<MemoryMonitor> memorySource_;
};

} // namespace tx
