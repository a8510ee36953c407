// Child process for the monitoring tests. TX_SUPPORT_DIR names the folder whose "Logs" get the
// log. The first argument says how this run ends:
//   segv      a real invalid memory access
//   quiet-segv  the same with only the crash handlers installed and nothing logged before
//   overflow  unbounded recursion (the handler must run on its alternate stack)
//   throw     an uncaught std::runtime_error
//   term      SIGTERM to itself while the event loop runs; exits 0 after a normal quit
#include "model/crash_handler.h"
#include "model/error_log.h"

#include <QCoreApplication>
#include <QTimer>
#include <csignal>
#include <stdexcept>
#include <sys/prctl.h>

namespace {

// Never tail-called: the local array and the use after the call keep each frame alive. The limit
// is far beyond any stack.
int recurse(long depth)
{
    volatile char frame[512];
    frame[0] = char(depth);
    if (depth > 1'000'000'000L)
        return frame[0];
    return recurse(depth + 1) + frame[0];
}

} // namespace

int main(int argc, char** argv)
{
    ::prctl(PR_SET_DUMPABLE, 0); // the crashes are on purpose: no core files
    QCoreApplication app(argc, argv);
    app.setApplicationVersion(QStringLiteral("9.9"));
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();

    tx::ErrorLog& log = tx::ErrorLog::shared();
    if (mode == QLatin1String("quiet-segv")) {
        tx::CrashHandler::setDoing("testing quiet-segv");
        tx::CrashHandler::install(log);
        volatile int* nowhere = nullptr;
        *nowhere = 1;
    }
    log.start([&log] { log.info(QStringLiteral("session flushed")); });
    log.setDoing(QStringLiteral("testing ") + mode);
    log.flush();

    if (mode == QLatin1String("segv")) {
        volatile int* nowhere = nullptr;
        *nowhere = 1;
    } else if (mode == QLatin1String("overflow")) {
        return recurse(0);
    } else if (mode == QLatin1String("throw")) {
        throw std::runtime_error("the disk is on fire");
    } else if (mode == QLatin1String("term")) {
        QTimer::singleShot(0, [] { ::raise(SIGTERM); });
        return app.exec();
    }
    return 2;
}
