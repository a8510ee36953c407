// Process-wide handlers for the two ways the program dies on its own: an uncaught C++ exception
// (std::set_terminate) and a fatal signal (SIGABRT, SIGILL, SIGSEGV, SIGFPE, SIGBUS, SIGTRAP). Both
// leave a note in the log and then let the process end as it would have without them. Installed
// once by ErrorLog::start().
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <csignal>

namespace tx {

class ErrorLog;

class CrashHandler {
public:
    // The fatal signals handled, in the order they are installed.
    static constexpr int fatalSignals[] = {SIGABRT, SIGILL, SIGSEGV, SIGFPE, SIGBUS, SIGTRAP};
    static constexpr int maxStackLines = 14;

    // Installs both handlers for log (which must live until the process ends). The signal handler
    // runs on an alternate stack so that a stack overflow of the main thread is still noted.
    static void install(ErrorLog& log);

    // Keeps a copy of the current activity that the signal handler can read without a lock or an
    // allocation; longer text is cut at a character boundary. Callers serialise (ErrorLog's lock).
    static void setDoing(const QByteArray& utf8);

    // "Tavrix hit an error it couldn't recover from while: " and doing.
    static QString crashMessage(const QString& doing);
    // name, ": ", reason (or "no reason given"), a line feed, then at most maxStackLines lines.
    static QString exceptionDetail(const QString& name, const QString& reason, const QStringList& stack);
};

} // namespace tx
