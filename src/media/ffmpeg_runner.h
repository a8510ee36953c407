// Runs the ffmpeg program once as a child process and reads it as it goes: the source duration
// from its log ("Duration: hh:mm:ss.xx" on standard error), progress from its machine-readable
// report ("out_time_us=" or "out_time_ms=", both in microseconds, on standard output, with
// "-progress pipe:1") and the last 6 lines of its log for the error message. The program is given
// an argument list, never a shell, and reads no input (standard input is the null device).
//
// Lives on the thread that starts it (the main thread), whose event loop delivers the process's
// output; the callbacks run there, the finished one always from the event loop (never inside
// start()). A runner still running when it is destroyed (at the latest
// when the application object goes, its default parent) ends the child.
#pragma once

#include "media/line_splitter.h"

#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace tx {

class FfmpegRunner : public QObject {
    Q_OBJECT
public:
    static constexpr int keptErrorLines = 6;

    struct Result {
        bool started = false; // false: the program could not be launched
        QString startError; // the launch error when not started
        bool succeeded = false; // ended normally with status 0
        QStringList errorLines; // the last lines of the log, oldest first
    };

    // progress gets fractions in [0, 0.99] of the source duration once it is known.
    FfmpegRunner(QString program, QStringList arguments, std::function<void(double)> progress,
        std::function<void(const Result&)> finished, QObject* parent = nullptr);
    ~FfmpegRunner() override;

    void start();
    // Measures progress against this many seconds of output instead of the source duration the
    // log names (a render of a stretch, or one that changes the length).
    void setTotal(double seconds) { total_ = seconds; }
    // The child gets SIGKILL when the editor dies, even by a crash (set before start()).
    void setDiesWithParent(bool on) { diesWithParent_ = on; }
    // Ends a running child at once; the run then reports as not succeeded.
    void stop();
    // Deletes the runner (later, from the event loop) once it has reported.
    void setAutoDelete(bool on) { autoDelete_ = on; }
    // The child's process id while it runs, else 0.
    qint64 processId() const { return process_.processId(); }
    // Seconds; 0 until the log has named it.
    double duration() const { return duration_; }

    // "  Duration: 01:02:03.50, start: ..." gives 3723.5; none without exactly three numbers.
    static std::optional<double> parseDuration(const QString& line);
    // The microseconds of an "out_time_us=" or "out_time_ms=" line; none for other lines.
    static std::optional<double> parseOutTime(const QString& line);
    // The progress fraction for a position in microseconds: none unless both are above 0.
    static std::optional<double> fraction(double outTimeMicros, double durationSeconds);
    // The newest line that is neither empty nor begins with "Press"; empty when none.
    static QString lastUsefulLine(const QStringList& lines);

private:
    void readError();
    void readOutput();
    void takeErrorLines(const QStringList& lines);
    void takeOutputLines(const QStringList& lines);
    void end(Result result);

    QProcess process_;
    QString program_;
    QStringList arguments_;
    std::function<void(double)> progress_;
    std::function<void(const Result&)> finished_;
    LineSplitter errSplitter_;
    LineSplitter outSplitter_;
    QStringList errorLines_;
    double duration_ = 0;
    std::optional<double> total_;
    bool diesWithParent_ = false;
    bool ended_ = false;
    bool autoDelete_ = false;
};

} // namespace tx
