#include "model/crash_handler.h"

#include "model/error_log.h"

#include <QFile>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <exception>
#include <execinfo.h>
#include <fcntl.h>
#include <typeinfo>
#include <unistd.h>

namespace tx {

namespace {

// Everything the signal handler touches is prepared here beforehand: it may run while the
// interrupted thread holds a lock or is inside the allocator, so it uses only open/write/close,
// sigaction and raise.
constexpr std::size_t doingCapacity = 1024;
char doingText[2][doingCapacity];
std::atomic<int> doingActive {0};
char logPath[4096];
ErrorLog* crashLog = nullptr;
alignas(16) char altStack[64 * 1024];

// Signal handler: appends "[crash] signal N while: doing" to the log file, if it exists, then
// dies of the same signal with the default action.
void onFatalSignal(int sig)
{
    const int savedErrno = errno;
    const int fd = ::open(logPath, O_WRONLY | O_APPEND | O_CLOEXEC); // never creates the file
    if (fd >= 0) {
        char line[doingCapacity + 64];
        std::size_t n = 0;
        auto add = [&](const char* s, std::size_t len) {
            for (std::size_t i = 0; i < len && n < sizeof line; ++i)
                line[n++] = s[i];
        };
        static const char prefix[] = "[crash] signal ";
        add(prefix, sizeof prefix - 1);
        char digits[12];
        int d = 0;
        for (unsigned v = unsigned(sig); d == 0 || v > 0; v /= 10)
            digits[d++] = char('0' + v % 10);
        while (d > 0)
            add(&digits[--d], 1);
        static const char middle[] = " while: ";
        add(middle, sizeof middle - 1);
        const char* doing = doingText[doingActive.load(std::memory_order_acquire)];
        add(doing, ::strnlen(doing, doingCapacity));
        add("\n", 1);
        [[maybe_unused]] const ssize_t written = ::write(fd, line, n);
        ::close(fd);
    }
    struct sigaction dfl { };
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    ::sigaction(sig, &dfl, nullptr);
    errno = savedErrno;
    // Still blocked while this handler runs; delivered with the default action once it returns. A
    // fault re-executes the faulting instruction on return and ends the same way.
    ::raise(sig);
}

QString demangled(const char* name)
{
    int status = 0;
    char* readable = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    QString result = QString::fromUtf8(status == 0 && readable ? readable : name);
    std::free(readable);
    return result;
}

QStringList callStack()
{
    void* frames[64];
    const int count = ::backtrace(frames, 64);
    QStringList lines;
    char** symbols = ::backtrace_symbols(frames, count);
    if (!symbols)
        return lines;
    for (int i = 1; i < count; ++i) // frame 0 is callStack itself
        lines << QString::fromLocal8Bit(symbols[i]);
    std::free(symbols);
    return lines;
}

[[noreturn]] void onTerminate()
{
    ErrorLog* log = crashLog;
    QString name = QStringLiteral("std::terminate");
    QString reason;
    if (std::exception_ptr current = std::current_exception()) {
        if (const std::type_info* type = abi::__cxa_current_exception_type())
            name = demangled(type->name());
        try {
            std::rethrow_exception(current);
        } catch (const std::exception& e) {
            name = demangled(typeid(e).name());
            reason = QString::fromUtf8(e.what());
        } catch (...) {
        }
    }
    if (log) {
        const QString doing = log->doing();
        log->note(QStringLiteral("crash"), CrashHandler::crashMessage(doing),
            CrashHandler::exceptionDetail(name, reason, callStack()));
        log->flush();
    }
    std::abort();
}

} // namespace

void CrashHandler::setDoing(const QByteArray& utf8)
{
    // Two buffers: the handler reads the published one while the other is rewritten.
    const int next = 1 - doingActive.load(std::memory_order_relaxed);
    qsizetype len = std::min<qsizetype>(utf8.size(), doingCapacity - 1);
    while (len > 0 && len < utf8.size() && (uchar(utf8[len]) & 0xC0) == 0x80)
        --len; // do not cut a character in two
    std::memcpy(doingText[next], utf8.constData(), size_t(len));
    doingText[next][len] = '\0';
    doingActive.store(next, std::memory_order_release);
}

QString CrashHandler::crashMessage(const QString& doing)
{
    return QStringLiteral("Tavrix hit an error it couldn't recover from while: ") + doing;
}

QString CrashHandler::exceptionDetail(const QString& name, const QString& reason, const QStringList& stack)
{
    return name + QStringLiteral(": ") + (reason.isEmpty() ? QStringLiteral("no reason given") : reason)
        + QLatin1Char('\n') + stack.mid(0, maxStackLines).join(QLatin1Char('\n'));
}

void CrashHandler::install(ErrorLog& log)
{
    crashLog = &log;
    const QByteArray path = QFile::encodeName(log.filePath());
    const std::size_t len = std::min<std::size_t>(std::size_t(path.size()), sizeof logPath - 1);
    std::memcpy(logPath, path.constData(), len);
    logPath[len] = '\0';

    std::set_terminate(onTerminate);

    // The alternate stack belongs to the installing (main) thread.
    stack_t stack {};
    stack.ss_sp = altStack;
    stack.ss_size = sizeof altStack;
    ::sigaltstack(&stack, nullptr);

    struct sigaction action { };
    action.sa_handler = onFatalSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_ONSTACK;
    for (int sig : fatalSignals)
        ::sigaction(sig, &action, nullptr);
}

} // namespace tx
