/*
 * Turns a termination signal into an ordinary main-thread event by way of a non-blocking pipe.
 * install creates the pipe and its notifier before it registers the handlers, so a handler finds a
 * valid write end. onTerminationSignal stays within what a signal handler may call, and
 * onSignalReadable does the remaining work.
 */
#include "model/termination_monitor.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace tx {

namespace {

int pipeFds[2] = {-1, -1};
std::function<void()>* beforeQuitHook = nullptr; // main thread only

void onTerminationSignal(int sig)
{
    // write may change errno, which the interrupted code may be about to read.
    const int savedErrno = errno;
    const char byte = char(sig);
    [[maybe_unused]] const ssize_t n = ::write(pipeFds[1], &byte, 1);
    errno = savedErrno;
}

void onSignalReadable()
{
    char bytes[16];
    // Empties the pipe, so signals that arrived together lead to one quit; read returns -1 once
    // nothing is left.
    while (::read(pipeFds[0], bytes, sizeof bytes) > 0) { }
    if (beforeQuitHook && *beforeQuitHook)
        (*beforeQuitHook)();
    QCoreApplication::quit();
}

} // namespace

void TerminationMonitor::install(std::function<void()> beforeQuit)
{
    if (!beforeQuitHook)
        beforeQuitHook = new std::function<void()>();
    *beforeQuitHook = std::move(beforeQuit);
    QCoreApplication* app = QCoreApplication::instance();
    // A repeated call stops here, with the callback already replaced and the pipe and handlers
    // kept.
    if (!app || pipeFds[0] >= 0)
        return;
    if (::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
        pipeFds[0] = pipeFds[1] = -1;
        return;
    }
    auto* notifier = new QSocketNotifier(pipeFds[0], QSocketNotifier::Read, app);
    QObject::connect(notifier, &QSocketNotifier::activated, app, [] { onSignalReadable(); });

    struct sigaction action { };
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sig, &action, nullptr);
}

} // namespace tx
