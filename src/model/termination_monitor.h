// SIGTERM, SIGINT and SIGHUP are how a Linux desktop, a terminal or a session manager asks a
// program to close, so they end the application normally: the handler only writes the signal
// number to a pipe; on the main thread a socket notifier then runs the before-quit callback
// (flushing the session) and quits the event loop, which writes the log's "quit" entry.
#pragma once

#include <functional>

namespace tx {

class TerminationMonitor {
public:
    // Main thread, with a QCoreApplication. Installing again replaces the callback.
    static void install(std::function<void()> beforeQuit);
};

} // namespace tx
