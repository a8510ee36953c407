// The session store's writer thread: where the value is encoded, which states reach the disk when
// the worker falls behind, what the hand-off keeps alive, and the sweep of a killed write's leftovers
// (whose names SafeFile's tests tell apart).
#include "model/session_store.h"

#include "document_fixtures.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace tx {
namespace {

// Holds the worker inside encode() until the test opens it, and records what was encoded where.
struct EncodeGate {
    std::mutex lock;
    std::condition_variable wake;
    bool closed = false;
    bool entered = false;
    std::vector<int> encoded;
    std::vector<std::thread::id> threads;

    void waitUntilEntered()
    {
        std::unique_lock guard(lock);
        wake.wait(guard, [this] { return entered; });
    }
    void open()
    {
        {
            std::lock_guard guard(lock);
            closed = false;
        }
        wake.notify_all();
    }
};

EncodeGate* gatedDocGate = nullptr;

// A value whose copies share one payload, as a Project's lists do; `payload` lets a test see which
// states are still held by anyone.
struct GatedDoc {
    int n = 0;
    std::shared_ptr<const std::vector<int>> payload = std::make_shared<const std::vector<int>>(1000, 0);

    static std::optional<QByteArray> encode(const GatedDoc& doc, JsonStyle)
    {
        EncodeGate& gate = *gatedDocGate;
        std::unique_lock guard(gate.lock);
        gate.encoded.push_back(doc.n);
        gate.threads.push_back(std::this_thread::get_id());
        gate.entered = true;
        gate.wake.notify_all();
        gate.wake.wait(guard, [&] { return !gate.closed; });
        return QByteArray::number(doc.n);
    }
    static std::optional<GatedDoc> decode(const QByteArray& data)
    {
        bool ok = false;
        const int n = data.toInt(&ok);
        return ok ? std::optional<GatedDoc>(GatedDoc {n}) : std::nullopt;
    }
    friend bool operator==(const GatedDoc& a, const GatedDoc& b) { return a.n == b.n; }
};

class SessionStoreWorkerTest : public ::testing::Test {
protected:
    std::unique_ptr<QTemporaryDir> dir = test::makeTempDir();
    ManualClock clock {100};
    ManualScheduler scheduler {clock};
    EncodeGate gate;

    void SetUp() override { gatedDocGate = &gate; }
    void TearDown() override
    {
        gate.open();
        gatedDocGate = nullptr;
    }
};

TEST_F(SessionStoreWorkerTest, EncodesOnTheWorkerAndWritesOnlyTheNewestOfABacklog)
{
    SessionStore<GatedDoc> store(dir->path(), scheduler, clock);
    gate.closed = true;
    store.note(GatedDoc {1}, QUrl(), true);
    scheduler.advance(1); // the timer hands state 1 over; the worker stops inside its encode
    gate.waitUntilEntered();

    // While the worker is busy, the main thread goes on handing over states without waiting.
    std::vector<std::weak_ptr<const std::vector<int>>> payloads;
    for (int n = 2; n <= 40; ++n) {
        GatedDoc doc {n};
        payloads.push_back(doc.payload);
        store.note(doc, QUrl(), true);
        scheduler.advance(1);
    }
    EXPECT_EQ(store.seq(), 40);
    // Superseded states are released at once: only the newest waits (and is the one counted as
    // stored), never a copy per hand-off.
    for (std::size_t i = 0; i + 1 < payloads.size(); ++i)
        EXPECT_TRUE(payloads[i].expired()) << "state " << i + 2;
    EXPECT_FALSE(payloads.back().expired());

    gate.open();
    store.flush();
    std::lock_guard guard(gate.lock);
    EXPECT_EQ(gate.encoded, (std::vector<int> {1, 40}));
    for (const std::thread::id id : gate.threads)
        EXPECT_NE(id, std::this_thread::get_id());
    EXPECT_EQ(QFile(dir->filePath("session.tavrix")).size(), 2); // "40"
}

TEST_F(SessionStoreWorkerTest, FlushWritesTheNewestStateEvenWhileAnOlderOneIsBeingWritten)
{
    SessionStore<GatedDoc> store(dir->path(), scheduler, clock);
    gate.closed = true;
    store.note(GatedDoc {1}, QUrl(), true);
    scheduler.advance(1);
    gate.waitUntilEntered();
    store.note(GatedDoc {2}, QUrl(), false);
    // Quitting: flush() waits; the worker finishes state 1, then writes state 2.
    std::thread opener([this] { gate.open(); });
    store.flush();
    opener.join();
    const auto restored = store.load();
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->project.n, 2);
    EXPECT_FALSE(restored->dirty); // the meta record of the same state
    EXPECT_FALSE(store.hasPending());
}

TEST_F(SessionStoreWorkerTest, ReleasedStoreFinishesWhatItHandedOver)
{
    for (int round = 0; round < 3; ++round) {
        auto store = std::make_unique<SessionStore<GatedDoc>>(dir->path(), scheduler, clock);
        store->note(GatedDoc {round + 7}, QUrl(), true);
        scheduler.advance(1);
        store.reset(); // the queued write still lands
        EXPECT_EQ(SessionStore<GatedDoc>(dir->path(), scheduler, clock).load()->project.n, round + 7);
    }
}

// A write killed between creating its temporary file and renaming it leaves the temporary behind.
TEST_F(SessionStoreWorkerTest, StartingSweepsTheTemporariesOfKilledWritesOnly)
{
    gatedDocGate = nullptr; // this test stores Projects
    const QDir folder(dir->path());
    const QByteArray value = *Project::encode(test::projectWithClip(3), JsonStyle::compact);
    {
        QFile f(folder.filePath("session.tavrix"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(value);
    }
    const QStringList stale {".session.tavrix.1a2b3c.tmp", ".session-info.json.zz9.tmp",
        ".autosave.tavrix.0.tmp", ".session.tavrix.3w5e11264sgsf.tmp"};
    const QStringList foreign {".Defaults.json.1a2b.tmp", ".session.tavrix.TMP1.tmp", ".session.tavrix..tmp",
        "session.tavrix.1a2b.tmp", ".session.tavrix.1a2b.tmp.part", ".session.tavrix.12345678901234.tmp"};
    for (const QString& name : stale + foreign) {
        QFile f(folder.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(value.left(100)); // a torn write
    }
    // Only regular files go: a link of the pattern stays, and so does what it points at.
    ASSERT_TRUE(QFile::link(folder.filePath("session.tavrix"), folder.filePath(".session.tavrix.link.tmp")));
    ASSERT_TRUE(folder.mkdir(".session-info.json.dir.tmp"));

    SessionStore<Project> store(dir->path(), scheduler, clock);
    const auto restored = store.load(); // waits for the worker, whose first job is the sweep
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->project, test::projectWithClip(3));

    QStringList left
        = folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    QStringList expected = foreign;
    expected << "session.tavrix"
             << ".session.tavrix.link.tmp"
             << ".session-info.json.dir.tmp";
    left.sort();
    expected.sort();
    EXPECT_EQ(left, expected);
    EXPECT_EQ(QFile(folder.filePath("session.tavrix")).size(), value.size());
}

} // namespace
} // namespace tx
