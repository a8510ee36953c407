// Watches for the system running low on memory and notes one "memory" entry each time the level
// changes into "warning" or "critical". The level comes from the kernel's pressure stall
// information (/proc/pressure/memory) where the kernel offers it, else from MemAvailable in
// /proc/meminfo. Samples on its own thread every two seconds.
#pragma once

#include "platform/sys/long_job.h"

#include <QString>
#include <condition_variable>
#include <mutex>
#include <optional>

namespace tx {

class ErrorLog;

class MemoryMonitor {
public:
    enum class Level { normal, warning, critical };

    static inline const QString message
        = QStringLiteral("The computer is low on memory. Tavrix may slow down. Try closing other apps, or "
                         "lower the preview quality.");

    // procRoot: the folder holding "pressure/memory" and "meminfo"; tests point it at fixtures.
    explicit MemoryMonitor(ErrorLog& log, QString procRoot = QStringLiteral("/proc"), double interval = 2.0);
    ~MemoryMonitor();
    MemoryMonitor(const MemoryMonitor&) = delete;
    MemoryMonitor& operator=(const MemoryMonitor&) = delete;

    void start();
    void stop();

    // Reads the current level and notes an entry on a change into warning or critical. The
    // thread's loop; tests call it directly.
    Level sample();

    // From the text of /proc/pressure/memory: warning when some avg10 >= 10 %, critical when
    // full avg10 >= 10 % (every task stalled on memory). Absent when the text has no such lines.
    static std::optional<Level> levelFromPressure(const QString& text);
    // From the text of /proc/meminfo: warning below 10 % of MemTotal available, critical below 5 %.
    static std::optional<Level> levelFromMeminfo(const QString& text);

private:
    ErrorLog& log_;
    QString root_;
    double interval_;
    Level last_ = Level::normal; // sampling thread only
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    LongJob thread_;
};

} // namespace tx
