/*
 * Starts a child with posix_spawn and exchanges bytes with it over a socket. Only a child that was
 * really spawned gets an object. send() and readLine() share one pattern: look at the stop flag,
 * try the socket without blocking, and poll for a slice when it is not ready. pending_ carries
 * bytes from one readLine() to the next. kill() sets pid_ and socket_ to -1, so a second kill()
 * does nothing and later calls leave the socket alone.
 */
#include "platform/speech/speech_process.h"

#include "platform/sys/argument_vector.h"
#include "platform/sys/clock.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace tx {

namespace {

// Waits up to one slice for the socket to be ready for `events`.
void waitFor(int socket, short events)
{
    // The result of poll is not needed: ready, timed out or interrupted, the caller goes round its
    // loop and tries the socket again. 0.02 s becomes 20 ms.
    pollfd p {socket, events, 0};
    ::poll(&p, 1, int(SpeechProcess::slice * 1000));
}

} // namespace

SpeechProcess::SpeechProcess(pid_t pid, int socket)
    : pid_(pid)
    , socket_(socket)
{
}

SpeechProcess::~SpeechProcess()
{
    kill();
}

std::unique_ptr<SpeechProcess> SpeechProcess::start(
    const QString& program, const QStringList& arguments, QString* error)
{
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return nullptr;
    };
    const QFileInfo info(program);
    if (!info.isAbsolute() || !info.isFile() || !info.isExecutable())
        return fail(QStringLiteral("There is no program at ") + program + u'.');

    int pair[2];
    // Close-on-exec keeps both ends out of children that other threads start meanwhile. The copies
    // dup2 makes below do not carry the flag, so this child keeps its own.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));

    const ArgumentVector argv(program, arguments);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pair[1], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pair[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // The actions run in the order added, so this must come after the copies, or pair[1] could be
    // closed before it was copied.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    // The child starts with no blocked signals and the default action for those the editor may
    // have set aside, whatever the starting thread had.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (const int s : {SIGPIPE, SIGINT, SIGTERM, SIGHUP})
        sigaddset(&defaults, s);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, argv.program(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(pair[1]);
    // posix_spawn returns its error number, hence strerror(spawned) and not errno. The child's end
    // is closed in this process either way; left open, it would keep recv from reporting that the
    // child is gone.
    if (spawned != 0) {
        ::close(pair[0]);
        return fail(QString::fromLocal8Bit(std::strerror(spawned)));
    }
    ::fcntl(pair[0], F_SETFL, ::fcntl(pair[0], F_GETFL) | O_NONBLOCK);
    return std::unique_ptr<SpeechProcess>(new SpeechProcess(pid, pair[0]));
}

SpeechProcess::Status SpeechProcess::send(
    const char* data, std::size_t size, const std::atomic<bool>& cancelled)
{
    while (size > 0) {
        if (cancelled.load())
            return Status::cancelled;
        if (socket_ < 0)
            return Status::closed;
        // MSG_NOSIGNAL turns a write to a gone child into an error, where SIGPIPE would by default
        // end this process. A short count is normal: the rest goes out on the next round.
        const ssize_t n = ::send(socket_, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            data += n;
            size -= std::size_t(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
            waitFor(socket_, POLLOUT);
        } else {
            return Status::closed;
        }
    }
    return Status::ok;
}

SpeechProcess::Status SpeechProcess::readLine(std::string& line, std::size_t maxLine,
    const std::atomic<bool>& cancelled, const Clock& clock, double deadline)
{
    for (;;) {
        // Lines already received come first, before the stop flag and the deadline. With "ready",
        // a line feed and "wor" pending, "ready" is returned and "wor" waits for its rest.
        const std::size_t feed = pending_.find('\n');
        if (feed != std::string::npos) {
            if (feed > maxLine)
                return Status::invalid;
            line.assign(pending_, 0, feed);
            pending_.erase(0, feed + 1);
            return Status::ok;
        }
        // No line feed yet and already too long: stopping here keeps a child that sends none from
        // growing pending_ without end.
        if (pending_.size() > maxLine)
            return Status::invalid;
        if (cancelled.load())
            return Status::cancelled;
        if (std::isfinite(deadline) && clock.now() >= deadline)
            return Status::timedOut;
        if (socket_ < 0)
            return Status::closed;
        char buffer[4096];
        const ssize_t n = ::recv(socket_, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0)
            pending_.append(buffer, std::size_t(n));
        else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            waitFor(socket_, POLLIN);
        else
            return Status::closed;
    }
}

void SpeechProcess::kill()
{
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) { }
        // Once reaped, the number may be given to another process, so it must not be signalled
        // again.
        pid_ = -1;
    }
    if (socket_ >= 0) {
        ::close(socket_);
        socket_ = -1;
    }
}

} // namespace tx
