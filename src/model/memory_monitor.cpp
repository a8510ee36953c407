/*
 * Samples the system's memory pressure on a background thread and notes a change to warning or
 * critical in the log. Each sample prefers the kernel's pressure figures and falls back to meminfo
 * when they give no level. Between samples the thread sleeps on a condition variable, so stop()
 * need not wait out the interval.
 */
#include "model/memory_monitor.h"

#include "model/error_log.h"

#include <QFile>
#include <QRegularExpression>

namespace tx {

namespace {

// The whole file or nothing; /proc files report size 0, so read until the end.
std::optional<QString> readSystemText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFile::NoError)
        return std::nullopt; // a kernel without PSI support fails the read
    return QString::fromLatin1(bytes);
}

} // namespace

MemoryMonitor::MemoryMonitor(ErrorLog& log, QString procRoot, double interval)
    : log_(log)
    , root_(std::move(procRoot))
    , interval_(interval)
{
}

MemoryMonitor::~MemoryMonitor()
{
    stop();
}

void MemoryMonitor::start()
{
    if (thread_.joinable())
        return;
    thread_.start(
        [this](const std::atomic<bool>&) {
            for (;;) {
                sample();
                std::unique_lock lock(mutex_);
                // A timeout returns false and leads to the next sample; a stop requested during
                // sample() is seen here without sleeping.
                if (wake_.wait_for(
                        lock, std::chrono::duration<double>(interval_), [this] { return stopping_; }))
                    return;
            }
        },
        "Tavrix memory");
}

void MemoryMonitor::stop()
{
    {
        // Without the lock, the flag could change between the thread's check and its sleep, and
        // the wakeup would be lost.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

std::optional<MemoryMonitor::Level> MemoryMonitor::levelFromPressure(const QString& text)
{
    static const QRegularExpression line(
        QStringLiteral(R"(^(some|full)\s.*\bavg10=([0-9.]+))"), QRegularExpression::MultilineOption);
    std::optional<double> some, full;
    for (auto it = line.globalMatch(text); it.hasNext();) {
        const auto match = it.next();
        bool ok = false;
        const double value = match.captured(2).toDouble(&ok);
        if (!ok)
            continue;
        (match.captured(1) == QLatin1String("some") ? some : full) = value;
    }
    if (!some && !full)
        return std::nullopt;
    // Full is tested first: some 30 with full 12 is critical, some 30 with full 2 a warning.
    if (full.value_or(0) >= 10.0)
        return Level::critical;
    if (some.value_or(0) >= 10.0)
        return Level::warning;
    return Level::normal;
}

std::optional<MemoryMonitor::Level> MemoryMonitor::levelFromMeminfo(const QString& text)
{
    static const QRegularExpression field(
        QStringLiteral(R"(^(MemTotal|MemAvailable):\s+(\d+))"), QRegularExpression::MultilineOption);
    // -1 marks a missing MemAvailable, because 0 is a real reading and means critical.
    double total = 0, available = -1;
    for (auto it = field.globalMatch(text); it.hasNext();) {
        const auto match = it.next();
        (match.captured(1) == QLatin1String("MemTotal") ? total : available) = match.captured(2).toDouble();
    }
    if (total <= 0 || available < 0)
        return std::nullopt;
    // With a total of 16000000, below 800000 is critical and below 1600000 a warning.
    if (available < 0.05 * total)
        return Level::critical;
    if (available < 0.10 * total)
        return Level::warning;
    return Level::normal;
}

MemoryMonitor::Level MemoryMonitor::sample()
{
    std::optional<Level> level;
    if (auto psi = readSystemText(root_ + QStringLiteral("/pressure/memory")))
        level = levelFromPressure(*psi);
    // Also reached when the pressure text was read but held no usable line.
    if (!level) {
        if (auto meminfo = readSystemText(root_ + QStringLiteral("/meminfo")))
            level = levelFromMeminfo(*meminfo);
    }
    const Level now = level.value_or(Level::normal);
    // A steady level is noted once; a fall from critical to warning is noted too.
    if (now != last_ && now != Level::normal)
        log_.note(QStringLiteral("memory"), message);
    last_ = now;
    return now;
}

} // namespace tx
