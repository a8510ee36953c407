#include "model/autosave.h"
#include "model/session_store.h"

#include "document_fixtures.h"
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <limits>

namespace tx {
namespace {

class SessionStoreTest : public ::testing::Test {
protected:
    std::unique_ptr<QTemporaryDir> dir = test::makeTempDir();
    ManualClock clock {100};
    ManualScheduler scheduler {clock};

    std::unique_ptr<SessionStore<Project>> makeStore(SessionStore<Project>::Keep keep = {})
    {
        return std::make_unique<SessionStore<Project>>(
            dir->path(), scheduler, clock, 0.75, 3.0, std::move(keep));
    }

    QString file(const char* name) const { return dir->path() + "/" + name; }
    bool exists(const char* name) const { return QFile::exists(file(name)); }

    std::optional<SessionMeta> meta() const
    {
        QFile f(file("session-info.json"));
        if (!f.open(QIODevice::ReadOnly))
            return std::nullopt;
        return SessionMeta::decode(f.readAll());
    }

    void writeRaw(const char* name, const QByteArray& data)
    {
        QFile f(file(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }

    static QUrl doc() { return QUrl::fromLocalFile("/home/u/Films/trip.tavrix"); }
};

TEST_F(SessionStoreTest, BurstIsWrittenOnceAtMostThreeSecondsAfterItsFirstChange)
{
    auto store = makeStore();
    for (int i = 0; i < 6; ++i) {
        if (i > 0)
            scheduler.advance(0.5); // changes at 0, 0.5, ... 2.5
        store->note(test::projectWithClip(i), QUrl(), true);
    }
    scheduler.advance(0.49); // 2.99 s after the first change
    EXPECT_TRUE(store->hasPending());
    EXPECT_EQ(store->seq(), 0);
    scheduler.advance(0.01);
    EXPECT_FALSE(store->hasPending());
    store->flush();
    EXPECT_EQ(store->seq(), 1);
    ASSERT_TRUE(meta());
    EXPECT_EQ(meta()->seq, 1);
    EXPECT_EQ(store->load()->project, test::projectWithClip(5)); // the last state of the burst
}

TEST_F(SessionStoreTest, WaitFollowsTheDelayAndTheCeiling)
{
    struct Case {
        std::vector<double> notes; // times of the notes, seconds from the first
        double writtenAt;
    };
    const Case cases[] = {
        {{0}, 0.75},
        {{0, 0.5, 1.0, 1.5, 2.0, 2.6}, 3.0}, // 0.4 s after the late change
        {{0, 0.5, 1.0}, 1.75},
    };
    for (const Case& c : cases) {
        auto store = makeStore();
        const double origin = clock.now();
        double fired = -1;
        for (std::size_t i = 0; i < c.notes.size(); ++i) {
            scheduler.advance(origin + c.notes[i] - clock.now());
            store->note(test::projectWithClip(double(i)), QUrl(), true);
        }
        while (store->hasPending() && clock.now() - origin < 10)
            scheduler.advance(0.01);
        fired = clock.now() - origin;
        EXPECT_NEAR(fired, c.writtenAt, 0.011);
        store->flush();
        EXPECT_EQ(store->seq(), 1);
    }
}

TEST_F(SessionStoreTest, RepeatingTheWrittenStateWritesNothing)
{
    auto store = makeStore();
    const Project p = test::projectWithClip();
    store->note(p, doc(), true);
    store->flush();
    EXPECT_EQ(store->seq(), 1);

    store->note(p, doc(), true);
    EXPECT_FALSE(store->hasPending());
    EXPECT_EQ(scheduler.pendingTimers(), 0u);

    // The same value with another dirty flag or document is a new state.
    store->note(p, doc(), false);
    EXPECT_TRUE(store->hasPending());
    store->flush();
    EXPECT_EQ(store->seq(), 2);
    EXPECT_FALSE(store->load()->dirty);
}

TEST_F(SessionStoreTest, RepeatingTheWrittenStateWhileAnotherIsPendingWritesItAgain)
{
    auto store = makeStore();
    const Project a = test::projectWithClip(1);
    store->note(a, QUrl(), true);
    store->flush();
    store->note(test::projectWithClip(2), QUrl(), true);
    store->note(a, QUrl(), true);
    scheduler.advance(1);
    store->flush();
    EXPECT_EQ(store->seq(), 2);
    EXPECT_EQ(store->load()->project, a);
}

TEST_F(SessionStoreTest, FlushWritesAtOnceAndTheCancelledTimerNeverRuns)
{
    auto store = makeStore();
    store->flush();
    EXPECT_FALSE(exists("session.tavrix"));
    EXPECT_EQ(store->seq(), 0);

    store->note(test::projectWithClip(), doc(), true);
    store->flush();
    EXPECT_TRUE(exists("session.tavrix"));
    EXPECT_TRUE(exists("session-info.json"));
    EXPECT_EQ(scheduler.pendingTimers(), 0u);
    scheduler.advance(5);
    EXPECT_EQ(store->seq(), 1);
}

TEST_F(SessionStoreTest, AdoptDropsThePendingWrite)
{
    auto store = makeStore();
    const Project p = test::projectWithClip();
    store->note(test::projectWithClip(9), QUrl(), true);
    store->adopt(p, doc(), false);
    scheduler.advance(5);
    store->flush();
    EXPECT_FALSE(exists("session.tavrix"));
    EXPECT_EQ(store->seq(), 0);
    store->note(p, doc(), false); // what was adopted counts as written
    EXPECT_FALSE(store->hasPending());
}

TEST_F(SessionStoreTest, MetaRecordsTheDocumentAndTheWriteTime)
{
    clock.setWall(Clock::WallTime(std::chrono::seconds(978307200 + 1000))); // 1000 s after 2001-01-01 UTC
    auto store = makeStore();
    store->note(test::projectWithClip(), doc(), false);
    scheduler.advance(0.75);
    store->flush();
    const auto m = meta();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->fileURL, QStringLiteral("/home/u/Films/trip.tavrix"));
    EXPECT_FALSE(m->dirty);
    EXPECT_DOUBLE_EQ(m->savedAt, 1000.75);
    EXPECT_EQ(m->seq, 1);

    const auto restored = makeStore()->load();
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->fileURL, doc()); // returned even though the document does not exist
    EXPECT_FALSE(restored->dirty);
}

TEST_F(SessionStoreTest, AStateThatCannotBeEncodedIsDropped)
{
    auto store = makeStore();
    const Project good = test::projectWithClip(1);
    store->note(good, QUrl(), true);
    store->flush();
    Project bad = good;
    bad.masterVolume = std::numeric_limits<double>::quiet_NaN();
    store->note(bad, QUrl(), true);
    store->flush();
    EXPECT_EQ(store->load()->project, good); // the file on disk is untouched
    // The failure is the worker's: the main thread cannot tell, so the good state is written again.
    store->note(good, QUrl(), true);
    EXPECT_TRUE(store->hasPending());
    store->flush();
    EXPECT_EQ(store->load()->project, good);
    store->note(test::projectWithClip(2), QUrl(), true);
    store->flush();
    EXPECT_EQ(store->load()->project, test::projectWithClip(2));
}

TEST_F(SessionStoreTest, KeepRuleRejectsWithoutFallingBack)
{
    writeRaw("autosave.tavrix", *Project::encode(test::projectWithClip()));
    auto store = makeStore(&Autosave::keep);
    store->note(Project(), QUrl(), true);
    store->flush();
    EXPECT_TRUE(exists("session.tavrix"));
    EXPECT_TRUE(exists("session-info.json"));
    EXPECT_FALSE(makeStore(&Autosave::keep)->load());
}

TEST_F(SessionStoreTest, LegacyFileIsReadWhenTheCurrentOneIsMissingOrDamaged)
{
    const Project p = test::projectWithClip(4);
    writeRaw("autosave.tavrix", *Project::encode(p));
    // A number too large for a double is damage like any other, not a reason to stop.
    for (const QByteArray& current : {QByteArray(), QByteArray("{\"name\": 3}"), QByteArray("garbage"),
             QByteArray("{\"name\": \"x\", \"masterVolume\": 1e400}")}) {
        QFile::remove(file("session.tavrix"));
        if (!current.isEmpty())
            writeRaw("session.tavrix", current);
        const auto restored = makeStore(&Autosave::keep)->load();
        ASSERT_TRUE(restored) << current.constData();
        EXPECT_EQ(restored->project, p);
        EXPECT_TRUE(restored->fileURL.isEmpty());
        EXPECT_TRUE(restored->dirty);
    }
    writeRaw("autosave.tavrix", *Project::encode(Project()));
    EXPECT_FALSE(makeStore(&Autosave::keep)->load()); // the keep rule applies to the old file too
}

TEST_F(SessionStoreTest, MissingMetaRestoresAsDirtyWithoutDocument)
{
    writeRaw("session.tavrix", *Project::encode(test::projectWithClip(), JsonStyle::compact));
    writeRaw("session-info.json", "{\"dirty\": false}"); // lacks required keys: no meta record
    const auto restored = makeStore()->load();
    ASSERT_TRUE(restored);
    EXPECT_TRUE(restored->fileURL.isEmpty());
    EXPECT_TRUE(restored->dirty);
}

// A process killed between the value write and the meta write (or one write failing) leaves one
// file of the newer state beside one of the older. The pair is built from the writer's own output.
struct TornPair {
    const char* name;
    const char* olderFile; // the file left as the first state wrote it
};

void PrintTo(const TornPair& c, std::ostream* os)
{
    *os << c.name;
}

class SessionStoreTornPair : public SessionStoreTest, public testing::WithParamInterface<TornPair> { };

TEST_P(SessionStoreTornPair, RestoresAsUnsavedWithoutDocument)
{
    const Project saved = test::projectWithClip(1);
    const Project edited = test::projectWithClip(2);
    auto store = makeStore();
    store->note(saved, doc(), false);
    store->flush();
    QFile older(file(GetParam().olderFile));
    ASSERT_TRUE(older.open(QIODevice::ReadOnly));
    const QByteArray olderBytes = older.readAll();
    older.close();
    store->note(edited, QUrl::fromLocalFile("/home/u/Films/other.tavrix"), false);
    store->flush();
    writeRaw(GetParam().olderFile, olderBytes);

    const auto restored = makeStore()->load();
    ASSERT_TRUE(restored);
    EXPECT_TRUE(restored->dirty);
    EXPECT_TRUE(restored->fileURL.isEmpty());
    const QStringList left = QDir(dir->path()).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(left, (QStringList {"session-info.json", "session.tavrix"}));
}

INSTANTIATE_TEST_SUITE_P(KilledBetweenWrites, SessionStoreTornPair,
    testing::Values(
        TornPair {"NewValueOldMeta", "session-info.json"}, TornPair {"OldValueNewMeta", "session.tavrix"}),
    [](const testing::TestParamInfo<TornPair>& info) { return std::string(info.param.name); });

TEST_F(SessionStoreTest, MatchingPairAndRecordsOfOlderBuildsAreTrusted)
{
    auto store = makeStore();
    store->note(test::projectWithClip(3), doc(), false);
    store->flush();
    ASSERT_TRUE(meta() && meta()->valueSHA256);
    auto restored = makeStore()->load();
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->project, test::projectWithClip(3));
    EXPECT_EQ(restored->fileURL, doc());
    EXPECT_FALSE(restored->dirty);

    // A record without a digest, as the previous build wrote it.
    writeRaw("session-info.json",
        "{\"fileURL\":\"/home/u/Films/trip.tavrix\",\"dirty\":false,\"savedAt\":5,\"seq\":1}");
    restored = makeStore()->load();
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->fileURL, doc());
    EXPECT_FALSE(restored->dirty);
}

TEST_F(SessionStoreTest, ReleasedStoreIsNeverWrittenByItsTimer)
{
    auto store = makeStore();
    store->note(test::projectWithClip(), QUrl(), true);
    store.reset();
    scheduler.advance(5);
    EXPECT_FALSE(exists("session.tavrix"));
}

TEST_F(SessionStoreTest, CreatesItsFolder)
{
    const QString nested = dir->path() + "/a/b";
    SessionStore<Project> store(nested, scheduler, clock);
    EXPECT_TRUE(QDir(nested).exists());
    EXPECT_FALSE(store.load());
}

// A project whose text runs to several mebibytes: the full project's clips, each a little later.
Project longProject()
{
    Project p = test::fullProject();
    const QList<Clip> pattern = p.tracks[1].clips + p.tracks[2].clips;
    QList<Clip> list;
    for (int i = 0; i < 8000; ++i) {
        Clip c = pattern[i % pattern.size()];
        c.id = QUuid::createUuid();
        c.start = i * 0.5;
        list.append(c);
    }
    p.tracks[2].clips = list;
    return p;
}

// The value is written to its file as it is encoded: the bytes are the document's text without
// whitespace, byte for byte, and the meta record's digest names them.
TEST_F(SessionStoreTest, ALongValueIsWrittenAsItsDocumentText)
{
    const Project p = longProject();
    const QByteArray text = *Project::encode(p, JsonStyle::sortedCompact);
    ASSERT_GT(text.size(), 2 << 20);
    EXPECT_LT(text.size(), Project::encode(p, JsonStyle::sortedPretty)->size() * 2 / 3);
    auto store = makeStore();
    store->note(p, doc(), false);
    store->flush();
    QFile value(file("session.tavrix"));
    ASSERT_TRUE(value.open(QIODevice::ReadOnly));
    EXPECT_EQ(value.readAll(), text);
    ASSERT_TRUE(meta() && meta()->valueSHA256);
    EXPECT_EQ(*meta()->valueSHA256, SessionMeta::digest(text));
    const auto restored = makeStore()->load();
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->project, p);
    EXPECT_FALSE(restored->dirty);

    // A bad value far into the clips stops the write part way: the stored pair stays as it was and
    // no temporary file is left behind.
    Project bad = p;
    bad.tracks[2].clips[7000].duration = std::numeric_limits<double>::quiet_NaN();
    store->note(bad, QUrl(), true);
    store->flush();
    ASSERT_TRUE(value.seek(0));
    EXPECT_EQ(value.readAll(), text);
    EXPECT_EQ(*meta()->valueSHA256, SessionMeta::digest(text));
    const QStringList left = QDir(dir->path()).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(left, (QStringList {"session-info.json", "session.tavrix"}));
}

// A folder in place of the value file is set aside: the long value is written whole and its
// record names it.
TEST_F(SessionStoreTest, AFolderInPlaceOfTheValueFileIsSetAsideForTheWrite)
{
    ASSERT_TRUE(QDir(dir->path()).mkdir(QStringLiteral("session.tavrix"))); // a folder in the way
    auto store = makeStore();
    const Project p = longProject();
    store->note(p, doc(), false);
    store->flush();
    EXPECT_TRUE(QFileInfo(file("session.tavrix")).isFile());
    EXPECT_TRUE(QFileInfo(file("session.tavrix.in-the-way")).isDir());
    ASSERT_TRUE(meta() && meta()->valueSHA256);
    EXPECT_EQ(*meta()->valueSHA256, SessionMeta::digest(*Project::encode(p, JsonStyle::sortedCompact)));
    EXPECT_EQ(makeStore()->load()->fileURL, doc());
}

// Earlier builds wrote the value indented; such a pair reads back as it was written.
TEST_F(SessionStoreTest, TheIndentedTextOfEarlierBuildsReadsBack)
{
    const Project p = test::projectWithClip(8);
    const QByteArray indented = *Project::encode(p, JsonStyle::sortedPretty);
    writeRaw("session.tavrix", indented);
    SessionMeta record {
        QStringLiteral("/home/u/Films/trip.tavrix"), false, 5, 1, SessionMeta::digest(indented)};
    writeRaw("session-info.json", *SessionMeta::encode(record));
    const auto restored = makeStore()->load();
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->project, p);
    EXPECT_EQ(restored->fileURL, doc());
    EXPECT_FALSE(restored->dirty);
}

TEST(Autosave, KeepsAnyWorkThatACrashWouldLose)
{
    Project parkedOnly;
    SequenceStore s;
    s.tracks = test::projectWithClip().tracks;
    parkedOnly.otherSequences = QList<SequenceStore> {s};
    Project emptyParked;
    emptyParked.otherSequences = QList<SequenceStore> {SequenceStore {}};
    Project binOnly;
    binOnly.media.append(MediaItem {});

    EXPECT_FALSE(Autosave::keep(Project()));
    EXPECT_FALSE(Autosave::keep(emptyParked));
    EXPECT_TRUE(Autosave::keep(test::projectWithClip()));
    EXPECT_TRUE(Autosave::keep(parkedOnly));
    EXPECT_TRUE(Autosave::keep(binOnly));
}

} // namespace
} // namespace tx
