// The application's launch, open and quit steps. Launch: the 2.0 s audio watchdog, the
// single-copy check, the key monitor. Files handed over by the desktop (arguments at launch, or
// forwarded by a second copy): the first "*.tavrix" (exact case) is opened as the project, the rest
// ignored; without one, all are imported onto the timeline. Quit: the workspace first, then, unless
// this copy is a duplicate, the session is noted and flushed so the autosave matches the project.
// Main thread only.
#pragma once

#include "platform/sys/scheduler.h"

#include <QList>
#include <QObject>
#include <QUrl>
#include <functional>
#include <optional>

namespace tx {

class EditorModel;
class ErrorLog;

class TXDelegate : public QObject {
    Q_OBJECT
public:
    static constexpr double watchdogInterval = 2.0; // seconds
    static constexpr int maxRebuilds = 20; // per run
    static inline const QString rebuiltMessage
        = QStringLiteral("An audio effect produced bad numbers; rebuilt it.");

    struct Route {
        std::optional<QUrl> project;
        QList<QUrl> imports; // all files when no project is among them
        friend bool operator==(const Route&, const Route&) = default;
    };

    // What the delegate reaches; each null member does nothing.
    struct Setup {
        Scheduler* scheduler = nullptr; // null: the main-thread scheduler
        ErrorLog* log = nullptr; // null: ErrorLog::shared()
        EditorModel* model = nullptr; // null: no file is opened, no session noted, no playback watched
        // Single-copy check: true when another copy runs and took over (this one then quits).
        std::function<bool()> anotherCopyRuns;
        std::function<void()> installKeyMonitor;
        std::function<void()> quit; // ends the event loop
        std::function<void()> workspaceWillTerminate;
        std::function<void()> flushSession;
        // The audio watchdog's readings and repair.
        struct Audio {
            std::function<bool()> anyPoisoned;
            std::function<void()> rebuildTaps;
            // taps, callbacks, starved, late, worst ms, linear peak; each reading resets them.
            std::function<void(long long&, long long&, long long&, long long&, double&, double&)> takeReading;
        } audio;
    };

    explicit TXDelegate(Setup setup, QObject* parent = nullptr);
    // Stops the watchdog: its scheduler outlives the delegate.
    ~TXDelegate() override;

    static Route route(const QList<QUrl>& urls);
    // The watchdog line logged while playing.
    static QString healthLine(
        long long taps, long long callbacks, long long starved, long long late, double worstMS, double peak);

    // Returns false when this copy is a duplicate and is quitting.
    bool launch();
    void openFiles(const QList<QUrl>& urls);
    void willTerminate();
    void watchdogTick();

    bool isDuplicateCopy() const { return duplicate_; }
    int fxRebuilds() const { return fxRebuilds_; }

private:
    EditorModel* model() const;
    ErrorLog& log() const;

    Setup setup_;
    Scheduler* watchdogScheduler_ = nullptr;
    Scheduler::Handle watchdog_ = 0;
    bool duplicate_ = false;
    int fxRebuilds_ = 0;
};

} // namespace tx
