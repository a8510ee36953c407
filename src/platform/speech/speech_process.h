// The speech recognition program running as a child process, driven from one worker thread. It is
// started with an argument list (never through a shell) on one socket pair that is its standard
// input and output; its standard error goes nowhere. No wait blocks for more than `slice`, so a
// stop is noticed within it and a deadline is read on the injected clock. Ending it kills it and
// reaps it at once; so does the destructor.
//
// A plain spawn rather than QProcess: it is driven from a worker thread that runs no event loop,
// and the child is bound to that thread (the child's parent-death signal follows the thread that
// started it).
#pragma once

#include <QString>
#include <QStringList>
#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <sys/types.h>

namespace tx {

class Clock;

class SpeechProcess {
public:
    enum class Status { ok, cancelled, timedOut, closed, invalid };
    // Seconds one wait lasts at most before it looks at the stop flag and the clock again.
    static constexpr double slice = 0.02;

    // Starts the program; none when it cannot be started (*error says why).
    static std::unique_ptr<SpeechProcess> start(
        const QString& program, const QStringList& arguments, QString* error = nullptr);
    ~SpeechProcess();
    SpeechProcess(const SpeechProcess&) = delete;
    SpeechProcess& operator=(const SpeechProcess&) = delete;

    pid_t pid() const { return pid_; }
    // Sends every byte, waiting while the child is busy: closed once the child is gone.
    Status send(const char* data, std::size_t size, const std::atomic<bool>& cancelled);
    // The next line, without its line feed, once it came before `deadline` (seconds on `clock`;
    // infinity: no deadline). invalid for a line longer than `maxLine`; closed when the child
    // ended first.
    Status readLine(std::string& line, std::size_t maxLine, const std::atomic<bool>& cancelled,
        const Clock& clock, double deadline);
    // Kills the child and waits for it; nothing when it was already ended.
    void kill();

private:
    SpeechProcess(pid_t pid, int socket);

    pid_t pid_ = -1;
    int socket_ = -1;
    std::string pending_; // received bytes after the last line handed out
};

} // namespace tx
