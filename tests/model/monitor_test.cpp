/*
 * Tests the watchdog that reports a frozen main thread and the monitor that reports low memory,
 * mostly by counting and matching the entries they leave in a log file. The longer freeze
 * scenarios run on a manual clock shared by the log, the watchdog and a simulated main thread, so
 * a minute of freezing takes no real time. They alternate a watchdog cycle with a half-second
 * clock step. Two other tests use the system clock and a second thread, with this thread as the
 * one being watched.
 */
#include "model/error_log.h"
#include "model/memory_monitor.h"
#include "model/watchdog.h"

#include "support/test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>
#include <optional>
#include <thread>

namespace tx {
namespace {

class MonitorTest : public testing::Test {
protected:
    void SetUp() override
    {
        dir_ = test::makeTempDir();
        log_ = std::make_unique<ErrorLog>(clock_, [this] { return dir_->filePath("Logs"); });
    }

    // Flushes first so that entries still held back are in the file. A file that cannot be opened
    // reads as empty text, so a log without entries is not an error.
    QString written()
    {
        log_->flush();
        QFile f(log_->filePath());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // The log uses the clock and the folder, so it is declared last and destroyed first.
    ManualClock clock_ {0.0};
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<ErrorLog> log_;
};

// A main thread that is busy from `from` to `until` (clock seconds) and answers at once otherwise.
// Each ping moves the clock to the answer or to the end of the wait, as the real wait would.
struct BusyMainThread {
    ManualClock& clock;
    double from, until;
    bool operator()(double timeout) const
    {
        const double now = clock.now();
        const double answer = (now >= from && now < until) ? until : now;
        // With a busy time from 5 to 15 and a timeout of 2, a ping at 6 moves the clock to 8 and
        // fails, while one at 14 moves it to 15 and succeeds.
        if (answer - now <= timeout) {
            clock.set(answer);
            return true;
        }
        clock.advance(timeout);
        return false;
    }
};

TEST_F(MonitorTest, WatchdogReportsFreezesByTheirLength)
{
    // 2.5 s is below the 3 s that make a freeze. For 60 s there is a first entry at 3 s and three
    // repeats at least 15 s apart; a fifth entry could not come before 63 s. However often a
    // freeze is repeated, it ends once.
    struct Case {
        double blocked;
        int freezes;
        int ends;
    } cases[] = {{2.5, 0, 0}, {10, 1, 1}, {60, 4, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.blocked);
        // Called by hand to give each row a new folder and log, so the counts leave out earlier
        // rows. The clock is not renewed, which is why it is set back to 0 below.
        SetUp();
        log_->setDoing("rendering");
        Watchdog watchdog(*log_, clock_, BusyMainThread {clock_, 5.0, 5.0 + c.blocked}, Watchdog::Timing());
        clock_.set(0);
        // Runs 10 s past the end of the block so that the answer is noticed and its entry written.
        while (clock_.now() < 5.0 + c.blocked + 10) {
            watchdog.cycle();
            clock_.advance(0.5);
        }
        const QString text = written();
        EXPECT_EQ(text.count("] FREEZE  "), c.freezes) << text.toStdString();
        EXPECT_EQ(text.count("] FREEZE-END  "), c.ends);
        if (c.blocked == 10) {
            EXPECT_TRUE(
                text.contains("FREEZE  Not responding for 3 seconds while: rendering\n"
                              "    If this keeps happening with the same step, tell Kalmora (KLMR) what you "
                              "were doing.\n"));
            EXPECT_TRUE(text.contains("FREEZE-END  Answering again after 9 seconds (rendering)\n"));
        }
        if (c.blocked == 60) {
            // Reported again every 15 to 17 s while still stuck.
            QList<int> seconds;
            static const QRegularExpression stuck(R"(Not responding for (\d+) seconds)");
            for (auto it = stuck.globalMatch(text); it.hasNext();)
                seconds << it.next().captured(1).toInt();
            for (int i = 1; i < seconds.size(); ++i) {
                EXPECT_GE(seconds[i] - seconds[i - 1], 15);
                EXPECT_LE(seconds[i] - seconds[i - 1], 17);
            }
        }
    }
}

TEST_F(MonitorTest, FreezeEntriesNameTheMainThreadsActivity)
{
    struct Case {
        const char* outer;
        const char* inner;
        const char* named;
    } const cases[] = {
        {nullptr, nullptr, "editing"}, // no step named: the log's own doing
        {"undo", nullptr, "undo"},
        {"importing files", "saving the session", "saving the session"}, // the innermost step
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named);
        SetUp();
        log_->setDoing("editing");
        Watchdog watchdog(*log_, clock_, BusyMainThread {clock_, 5.0, 15.0}, Watchdog::Timing());
        clock_.set(0);
        {
            // The optionals open a scope just for the names the row gives. inner is declared last
            // and so ends first, which keeps the scopes nested.
            std::optional<MainActivity> outer, inner;
            if (c.outer)
                outer.emplace(c.outer);
            if (c.inner)
                inner.emplace(c.inner);
            // Stops at 14, one second before the main thread answers, so the named steps are
            // already over when the freeze ends.
            while (clock_.now() < 14.0) {
                watchdog.cycle();
                clock_.advance(0.5);
            }
        }
        EXPECT_EQ(MainActivity::current(), nullptr); // every scope has ended
        // If the end entry looked up the activity only when the answer came, it would show "idle"
        // and the check below would fail.
        log_->setDoing("idle");
        while (clock_.now() < 20.0) {
            watchdog.cycle();
            clock_.advance(0.5);
        }
        const QString text = written();
        EXPECT_TRUE(text.contains(QStringLiteral("while: %1\n").arg(c.named))) << text.toStdString();
        // The end names the step that froze, though it is over by then.
        EXPECT_TRUE(text.contains(QStringLiteral("seconds (%1)\n").arg(c.named))) << text.toStdString();
    }
}

TEST_F(MonitorTest, WatchdogPingsTheRealMainThread)
{
    // freezeAfter below zero makes every unanswered ping a freeze and every answer its end.
    Watchdog watchdog(*log_, Clock::system(), {}, Watchdog::Timing {0.05, 0.5, -1.0, 15.0});
    // join blocks this thread, so the ping cannot be answered and this one cycle must log a
    // freeze.
    std::thread(&Watchdog::cycle, &watchdog).join(); // this thread is not running events
    EXPECT_EQ(written().count("] FREEZE  "), 1);

    // The main thread answers within the ping's 0.05 s on a quiet machine; on a busy one it may
    // miss a few, which only repeat the freeze (no new entry), so cycle until it answers.
    std::atomic<bool> done {false};
    std::thread answered([&] {
        // The limit of 400 cycles lets the thread finish even if no answer comes, so the test
        // fails at the final count instead of hanging.
        for (int i = 0; i < 400 && !written().contains(QStringLiteral("] FREEZE-END  ")); ++i)
            watchdog.cycle();
        done = true;
    });
    // Running events here is what lets this thread answer the pings; done is atomic because the
    // other thread sets it.
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // The other thread uses the log and the watchdog, so it must be finished before the log is
    // read here and the watchdog is destroyed.
    answered.join();
    EXPECT_EQ(written().count("] FREEZE-END  "), 1);
}

TEST_F(MonitorTest, WatchdogStopsAtOnceWhileWaitingForAnAnswer)
{
    // With waits of 600 s and no events run here to answer a ping, stop can return soon only by
    // cutting the wait short.
    Watchdog watchdog(*log_, Clock::system(), {}, Watchdog::Timing {600.0, 600.0, 3.0, 15.0});
    watchdog.start();
    watchdog.stop(); // would hang the test if the wait could not be ended
    EXPECT_EQ(written(), "");
}

TEST(MemoryLevels, FromPressureAndMeminfo)
{
    using L = MemoryMonitor::Level;
    // Text without figures gives no level, rather than normal, so that a caller can turn to
    // another source.
    struct Case {
        const char* text;
        std::optional<L> level;
    } pressure[] = {
        {"some avg10=0.00 avg60=0.00 avg300=0.00 total=0\nfull avg10=0.00 avg60=0.00 avg300=0.00 total=0\n",
            L::normal},
        {"some avg10=12.50 avg60=1.00 avg300=0.00 total=9\nfull avg10=3.00 avg60=0.00 avg300=0.00 total=1\n",
            L::warning},
        {"some avg10=40.00 avg60=1.00 avg300=0.00 total=9\nfull avg10=10.00 avg60=0.00 avg300=0.00 total=1\n",
            L::critical},
        {"", std::nullopt},
    };
    for (const Case& c : pressure)
        EXPECT_EQ(MemoryMonitor::levelFromPressure(c.text), c.level) << c.text;

    // The second and third rows lie just below a tenth and a twentieth of the total. MemTotal
    // alone is not enough for a level.
    Case meminfo[] = {
        {"MemTotal:       16000000 kB\nMemFree: 1 kB\nMemAvailable:    8000000 kB\n", L::normal},
        {"MemTotal:       16000000 kB\nMemAvailable:    1599999 kB\n", L::warning},
        {"MemTotal:       16000000 kB\nMemAvailable:     799999 kB\n", L::critical},
        {"MemTotal:       16000000 kB\n", std::nullopt},
    };
    for (const Case& c : meminfo)
        EXPECT_EQ(MemoryMonitor::levelFromMeminfo(c.text), c.level) << c.text;
}

TEST_F(MonitorTest, MemoryEntryOncePerChangeIntoALowLevel)
{
    const QString proc = dir_->filePath("proc");
    QDir().mkpath(proc + "/pressure");
    auto write = [](const QString& path, const QByteArray& text) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    };
    // Two decimals, as in the kernel's own pressure file.
    auto pressure = [&](double some, double full) {
        write(proc + "/pressure/memory",
            QStringLiteral("some avg10=%1 avg60=0.00 avg300=0.00 total=0\nfull avg10=%2 avg60=0.00 "
                           "avg300=0.00 total=0\n")
                .arg(some, 0, 'f', 2)
                .arg(full, 0, 'f', 2)
                .toUtf8());
    };
    // The temporary folder takes the place of /proc, so the test decides what the monitor reads.
    MemoryMonitor monitor(*log_, proc);
    using L = MemoryMonitor::Level;
    // An entry is written on a change into warning or critical. Staying at warning or falling back
    // to normal adds none, but reaching critical again after normal does.
    struct Step {
        double some, full;
        L level;
        int entries; // total so far
    } steps[] = {
        {0, 0, L::normal, 0},
        {20, 0, L::warning, 1},
        {25, 1, L::warning, 1},
        {50, 20, L::critical, 2},
        {0, 0, L::normal, 2},
        {50, 20, L::critical, 3},
    };
    for (const Step& s : steps) {
        pressure(s.some, s.full);
        EXPECT_EQ(monitor.sample(), s.level);
        EXPECT_EQ(written().count("] MEMORY  " + MemoryMonitor::message + "\n"), s.entries);
    }

    // Without pressure information the available memory decides.
    QFile::remove(proc + "/pressure/memory");
    write(proc + "/meminfo", "MemTotal: 1000 kB\nMemAvailable: 500 kB\n");
    EXPECT_EQ(monitor.sample(), L::normal);
    // 90 of 1000 kB is 9 percent, below the tenth that means warning. The sample before was
    // normal, so this is a change and adds the fourth entry.
    write(proc + "/meminfo", "MemTotal: 1000 kB\nMemAvailable: 90 kB\n");
    EXPECT_EQ(monitor.sample(), L::warning);
    EXPECT_EQ(written().count("] MEMORY  "), 4);
}

TEST(QuitMessage, RoundsToWholeMinutes)
{
    // 90 s is 1.5 minutes and rounds up to 2, while 20 s is a third of a minute and rounds down to
    // 0.
    EXPECT_EQ(ErrorLog::quitMessage(90), "Tavrix closed normally after 2 minutes");
    EXPECT_EQ(ErrorLog::quitMessage(20), "Tavrix closed normally after 0 minutes");
}

} // namespace
} // namespace tx
