// The session store when the disk or the folder works against it: a full disk, a meta file that
// cannot be written, a value that cannot be coded, folders and FIFOs in place of its files, files
// too large to be a session, and the load that runs on the worker.
#include "model/error_log.h"
#include "model/session_store.h"

#include "document_fixtures.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace tx {
namespace {

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
}

// A disk that takes the first few kilobytes of a write to the named files, then is full: the write
// fails as an atomic write does, leaving the file it would have replaced untouched.
SessionStore<Project>::FileWriter fullDiskFor(QStringList names)
{
    return [names](const QString& path, const std::function<bool(const SafeFile::Put&)>& produce) {
        if (!names.contains(QFileInfo(path).fileName()))
            return SafeFile::writeStreamed(path, produce);
        qsizetype room = 4096;
        (void)produce([&room](QByteArrayView piece) {
            room -= piece.size();
            return room >= 0;
        });
        return SafeFile::Write {false, QString::fromLocal8Bit(std::strerror(ENOSPC))};
    };
}

class SessionStoreFailures : public ::testing::Test {
protected:
    std::unique_ptr<QTemporaryDir> dir = test::makeTempDir();
    ManualClock clock {100};
    ManualScheduler scheduler {clock};
    std::unique_ptr<ErrorLog> log = makeLog();

    std::unique_ptr<ErrorLog> makeLog()
    {
        return std::make_unique<ErrorLog>(
            clock, [logs = dir->filePath(QStringLiteral("Logs"))] { return logs; });
    }
    // A new folder and log, for the next case of a table.
    void freshFolder()
    {
        log.reset();
        dir = test::makeTempDir();
        log = makeLog();
    }
    std::unique_ptr<SessionStore<Project>> makeStore()
    {
        return std::make_unique<SessionStore<Project>>(
            dir->path(), scheduler, clock, 0.75, 3.0, SessionStore<Project>::Keep {}, log.get());
    }
    QString file(const char* name) const { return dir->filePath(QLatin1String(name)); }
    QString logText()
    {
        log->flush();
        return log->text();
    }
    static QUrl doc() { return QUrl::fromLocalFile(QStringLiteral("/home/u/Films/trip.tavrix")); }
};

TEST_F(SessionStoreFailures, AFailingWriteIsLoggedOnceAKindToldOnceAndLeavesAWholePair)
{
    struct Case {
        const char* name;
        QStringList failing;
        Project bad; // the state whose writes fail
        SessionFailure::Kind kind;
        const char* logged; // the log line's words
        // What the next start restores: the earlier pair, or the newer value as an unsaved
        // document of no file when only its meta record is missing.
        bool restoresEarlier;
    };
    Project notFinite = test::projectWithClip(7);
    notFinite.tracks[2].clips[0].duration = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"full disk", {"session.tavrix"}, test::projectWithClip(5), SessionFailure::Kind::valueWrite,
            "couldn't write session.tavrix; the older copy stays", true},
        {"full disk for the record", {"session-info.json"}, test::projectWithClip(5),
            SessionFailure::Kind::metaWrite, "couldn't write session-info.json", false},
        {"a value that cannot be coded", {}, notFinite, SessionFailure::Kind::encode,
            "couldn't code the project", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshFolder();
        const Project earlier = test::projectWithClip(1);
        {
            auto store = makeStore();
            store->note(earlier, doc(), false);
            store->flush();
        }
        const QByteArray earlierValue = fileBytes(file("session.tavrix"));
        const QByteArray earlierMeta = fileBytes(file("session-info.json"));

        auto store = makeStore();
        store->setFileWriter(fullDiskFor(c.failing));
        // Several writes fail, and of more than one state: one log line, one telling.
        for (int i = 0; i < 3; ++i) {
            Project next = c.bad;
            next.name = QStringLiteral("Try %1").arg(i);
            store->note(next, QUrl(), true);
            store->flush();
        }
        scheduler.runPending(); // the worker's reports reach the main thread
        ASSERT_TRUE(store->heldFailure());
        EXPECT_EQ(store->heldFailure()->kind, c.kind);
        EXPECT_EQ(QFileInfo(store->heldFailure()->file).path(), dir->path());
        std::vector<SessionFailure> told;
        store->setOnFailure([&told](const SessionFailure& f) { told.push_back(f); });
        EXPECT_EQ(told.size(), 1u);
        EXPECT_FALSE(store->heldFailure());
        Project last = c.bad;
        last.name = QStringLiteral("Last try");
        store->note(last, QUrl(), true);
        store->flush();
        scheduler.runPending();
        EXPECT_EQ(told.size(), 1u) << "told once a session";

        const QString text = logText();
        EXPECT_EQ(text.count(QLatin1String(c.logged)), 1) << text.toStdString();
        if (c.kind != SessionFailure::Kind::encode) {
            EXPECT_TRUE(text.contains(QString::fromLocal8Bit(std::strerror(ENOSPC))));
        }
        // The alert says what is off and what to do.
        EXPECT_TRUE(
            told[0].message().startsWith(QStringLiteral("Crash recovery can't keep your latest changes")));
        EXPECT_TRUE(told[0].message().contains(QStringLiteral("File \u203A Save As\u2026")));

        store.reset();
        const auto restored = makeStore()->load();
        ASSERT_TRUE(restored);
        if (c.restoresEarlier) {
            EXPECT_EQ(fileBytes(file("session.tavrix")), earlierValue);
            EXPECT_EQ(fileBytes(file("session-info.json")), earlierMeta) << "no digest of an unwritten value";
            EXPECT_EQ(restored->project, earlier);
            EXPECT_EQ(restored->fileURL, doc());
            EXPECT_FALSE(restored->dirty);
        } else {
            EXPECT_EQ(restored->project.name, QStringLiteral("Last try"));
            EXPECT_TRUE(restored->fileURL.isEmpty());
            EXPECT_TRUE(restored->dirty);
        }
        const QStringList left = QDir(dir->path()).entryList(QDir::Files | QDir::Hidden);
        EXPECT_EQ(left, (QStringList {"session-info.json", "session.tavrix"})) << "no temporary left";
    }
}

// A folder, FIFO or other non-file where a session file goes is moved aside, with its contents,
// before the store reads or writes: recovery goes on, and the log says where it went.
TEST_F(SessionStoreFailures, NonFilesInPlaceOfTheSessionFilesAreSetAside)
{
    struct Case {
        const char* name;
        const char* file;
        bool fifo;
    };
    const Case cases[] = {
        {"folder as session.tavrix", "session.tavrix", false},
        {"folder as session-info.json", "session-info.json", false},
        {"FIFO as session.tavrix", "session.tavrix", true},
        {"FIFO as session-info.json", "session-info.json", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshFolder();
        const QString path = file(c.file);
        if (c.fifo) {
            ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else {
            ASSERT_TRUE(QDir().mkpath(path));
            QFile inside(path + QStringLiteral("/keep.txt"));
            ASSERT_TRUE(inside.open(QIODevice::WriteOnly));
            inside.write("mine");
        }
        auto store = makeStore();
        EXPECT_FALSE(store->load()); // at once: nothing waits on a FIFO
        const QString aside = path + SessionStore<Project>::inTheWaySuffix;
        EXPECT_TRUE(QFileInfo(aside).exists());
        if (!c.fifo) {
            EXPECT_EQ(fileBytes(aside + QStringLiteral("/keep.txt")), QByteArray("mine"));
        }

        store->note(test::projectWithClip(2), doc(), false);
        store->flush();
        const auto restored = makeStore()->load();
        ASSERT_TRUE(restored);
        EXPECT_EQ(restored->project, test::projectWithClip(2));
        EXPECT_EQ(restored->fileURL, doc()) << "the pair is whole";
        scheduler.runPending();
        EXPECT_FALSE(store->heldFailure());
        EXPECT_TRUE(logText().contains(QStringLiteral("set aside %1").arg(QLatin1String(c.file))));
    }
}

// A folder that appears while the program runs is set aside at the next write.
TEST_F(SessionStoreFailures, AFolderMadeWhileRunningIsSetAsideAtTheNextWrite)
{
    auto store = makeStore();
    store->note(test::projectWithClip(1), doc(), false);
    store->flush();
    ASSERT_TRUE(QFile::remove(file("session.tavrix")));
    ASSERT_TRUE(QDir().mkpath(file("session.tavrix")));
    store->note(test::projectWithClip(3), doc(), false);
    store->flush();
    EXPECT_TRUE(QFileInfo(file("session.tavrix")).isFile());
    EXPECT_TRUE(QFileInfo(file("session.tavrix.in-the-way")).isDir());
    EXPECT_EQ(store->load()->project, test::projectWithClip(3));
}

long peakResidentKiB()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A session file larger than any document is refused before it is read: a sparse file costs
// neither disk nor time, and the read would cost its whole size in memory.
TEST_F(SessionStoreFailures, AFileAboveTheDocumentLimitIsRefusedBeforeItIsRead)
{
    for (const char* name : {"session.tavrix", "autosave.tavrix"}) {
        QFile huge(file(name));
        ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
        ASSERT_TRUE(huge.resize(Project::fileLimit + 1));
    }
    const long before = peakResidentKiB();
    auto store = makeStore();
    EXPECT_FALSE(store->load());
    EXPECT_LT(peakResidentKiB() - before, 256 * 1024) << "KiB taken by the refused files";
    // The log says why the session did not come back, for each file.
    const QString text = logText();
    for (const char* name : {"session.tavrix", "autosave.tavrix"})
        EXPECT_TRUE(text.contains(QStringLiteral("didn't read %1: it is too large").arg(QLatin1String(name))))
            << text.toStdString();
    EXPECT_TRUE(text.contains(QString::number(Project::fileLimit + 1)));

    // At the limit a file is read (and here, being zeros, refused as no document).
    QFile legacy(file("autosave.tavrix"));
    ASSERT_TRUE(legacy.open(QIODevice::WriteOnly));
    legacy.write(*Project::encode(test::projectWithClip(4)));
    legacy.close();
    const auto restored = store->load();
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->project, test::projectWithClip(4));
}

// The start-up's load runs on the worker and comes back on the scheduler's thread; a store
// released before then hands nothing back.
TEST_F(SessionStoreFailures, LoadLaterDecodesOnTheWorkerAndHandsBackOnTheMainThread)
{
    {
        auto store = makeStore();
        store->note(test::projectWithClip(6), doc(), true);
        store->flush();
    }
    auto store = makeStore();
    EXPECT_TRUE(store->mayHoldState());
    std::thread::id decodedOn;
    std::optional<SessionStore<Project>::Restored> got;
    int calls = 0;
    store->loadLater(
        [&decodedOn](std::optional<SessionStore<Project>::Restored> r) {
            decodedOn = std::this_thread::get_id();
            return r;
        },
        [&](std::optional<SessionStore<Project>::Restored> r) {
            ++calls;
            got = std::move(r);
        });
    (void)store->load(); // waits for the worker
    EXPECT_NE(decodedOn, std::this_thread::get_id());
    EXPECT_EQ(calls, 0);
    scheduler.runPending();
    ASSERT_EQ(calls, 1);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->project, test::projectWithClip(6));
    EXPECT_EQ(got->fileURL, doc());

    store->loadLater([](auto r) { return r; }, [&](auto) { ++calls; });
    store.reset(); // the queued load still runs, but nobody is there to hear it
    scheduler.runPending();
    EXPECT_EQ(calls, 1);

    auto empty = std::make_unique<QTemporaryDir>();
    EXPECT_FALSE(SessionStore<Project>(empty->path(), scheduler, clock).mayHoldState());
}

} // namespace
} // namespace tx
