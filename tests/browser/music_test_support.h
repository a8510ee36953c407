// Shared helpers of the music library tests: files on disk, a library on a manual clock and
// scheduler, background jobs held until the test runs them, and a preview that only records.
#pragma once

#include "browser/music_library.h"
#include "platform/sys/clock.h"
#include "platform/sys/scheduler.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <deque>
#include <memory>

namespace tx::test {

inline void writeFile(const QString& path, const QByteArray& data = QByteArray("x"))
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(data);
}

// Background jobs wait here until run(), so a test sees the library while a scan is under way.
struct HeldJobs {
    std::deque<std::function<void()>> jobs;
    void runAll()
    {
        while (!jobs.empty()) {
            auto job = std::move(jobs.front());
            jobs.pop_front();
            job();
        }
    }
};

// Counts the previews made and the ones still alive (playing).
struct PreviewLog {
    int made = 0;
    int alive = 0;
    QStringList paths;
    QList<bool> hints;
};

class FakePreview : public MusicPreview {
public:
    explicit FakePreview(PreviewLog& log)
        : log_(log)
    {
        ++log_.alive;
    }
    ~FakePreview() override { --log_.alive; }

private:
    PreviewLog& log_;
};

struct MusicRig {
    ManualClock clock;
    ManualScheduler scheduler {clock};
    HeldJobs held;
    PreviewLog previews;
    QStringList chosen;

    MusicLibrary::Setup setup(const QString& storage, const QStringList& defaults)
    {
        MusicLibrary::Setup s;
        s.folder = storage;
        s.defaultFolders = defaults;
        s.clock = &clock;
        s.scheduler = &scheduler;
        s.background = [this](std::function<void()> job) { held.jobs.push_back(std::move(job)); };
        s.preview = [this](const QString& path, bool hint) -> std::unique_ptr<MusicPreview> {
            if (!QFileInfo(path).isFile())
                return nullptr;
            ++previews.made;
            previews.paths.append(path);
            previews.hints.append(hint);
            return std::make_unique<FakePreview>(previews);
        };
        s.chooseFolders = [this] { return chosen; };
        return s;
    }

    // Runs held scans and copies and hands their results to the library.
    // Until neither a job nor a hand-back is left (a published scan queues its index write).
    void settle()
    {
        do {
            held.runAll();
            scheduler.runPending();
        } while (!held.jobs.empty());
    }
};

} // namespace tx::test
