/*
 * Exercises the log from the format of one entry to rotating, pruning and reading back real files
 * in a temporary folder. The fixture pairs a clock that tests move by hand with a log that asks a
 * callback for its folder, so a test can plant files or redirect the folder before the first
 * entry. Tests flush, directly or through written(), before they look at the file, because noting
 * an entry does not promise that it is on disk yet. Stamps, durations and rotated names follow the
 * manual clock, while pruning goes by the real modification times of the files.
 */
#include "model/error_log.h"

#include "model/brastock_error.h"
#include "support/test_support.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <thread>

namespace tx {
namespace {

class ErrorLogTest : public testing::Test {
protected:
    // filePath() only builds a path, so the log starts without a folder. The lambda reads logs_
    // when it is called, not when it is made, so assigning logs_ later redirects the same log.
    void SetUp() override
    {
        dir_ = test::makeTempDir();
        logs_ = dir_->filePath("Logs");
        log_ = std::make_unique<ErrorLog>(clock_, [this] { return logs_; });
    }

    // Flushes first, so entries noted before the call are in the file. A file that cannot be
    // opened gives an empty string, which then fails the caller's comparison.
    QString written()
    {
        log_->flush();
        QFile f(log_->filePath());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll());
    }

    // resize() sets the length without writing data, which keeps files past the rotation limit
    // cheap. The modification time comes last because changing the size would update it. A failed
    // ASSERT leaves only this helper; the calling test goes on.
    void writeFile(const QString& path, qint64 size, const QDateTime& modified = {})
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(size));
        if (modified.isValid()) {
            ASSERT_TRUE(f.setFileTime(modified, QFileDevice::FileModificationTime));
        }
    }

    // QDir::Files keeps a folder with a matching name out of the count.
    QStringList logFiles() { return QDir(logs_).entryList({"Tavrix Log*"}, QDir::Files, QDir::Name); }

    ManualClock clock_;
    std::unique_ptr<QTemporaryDir> dir_;
    QString logs_;
    // Declared last so that it is destroyed first: it uses clock_, and its callback reads logs_.
    std::unique_ptr<ErrorLog> log_;
};

TEST(ErrorLogFormat, LevelColumnDetailIndentAndMessageLineFeeds)
{
    // The level is upper-cased and padded to six characters, then two spaces follow: INFO is
    // followed by four spaces, ERROR by three, DROPPED and FREEZE-END by two. Detail lines are
    // indented by four.
    struct Case {
        const char* level;
        const char* message;
        const char* detail;
        const char* expected;
    } cases[] = {
        {"info", "hello", "", "[S] INFO    hello"},
        {"error", "bad", "", "[S] ERROR   bad"},
        {"freeze-end", "back", "", "[S] FREEZE-END  back"},
        {"dropped", "x", "", "[S] DROPPED  x"},
        {"slow", "m", "one\ntwo\nthree", "[S] SLOW    m\n    one\n    two\n    three"},
        // A line feed in a message (a file name, say) cannot start a line of its own.
        {"drop", "file a\n[S] CRASH   b", "", "[S] DROP    file a\n    [S] CRASH   b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        EXPECT_EQ(ErrorLog::formatEntry("S", c.level, c.message, c.detail), QString::fromUtf8(c.expected));
    }
}

TEST(ErrorLogFormat, RotatedNameIsUtcStampWithHyphens)
{
    // Built from a UTC date, so the expected name is the same in every time zone.
    const auto t = std::chrono::system_clock::time_point(
        std::chrono::seconds(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9), Qt::UTC).toSecsSinceEpoch()));
    EXPECT_EQ(ErrorLog::rotatedName(t), "Tavrix Log 2024-05-06T07-08-09.txt");
}

TEST(BrastockErrorTest, DescriptionIsTheMessage)
{
    try {
        throw BrastockError("Could not read “clip.mov”.");
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Could not read “clip.mov”.");
        EXPECT_EQ(static_cast<const BrastockError&>(e).localizedDescription(), "Could not read “clip.mov”.");
    }
}

TEST_F(ErrorLogTest, NoteWritesStampedLinesInOrder)
{
    log_->info("first");
    clock_.advance(61);
    log_->error("second", "why");
    // A fresh ManualClock stands where clock_ stood for the first entry. That entry is flushed
    // only after the clock has moved 61 seconds, so it must carry the time it was noted, not the
    // time it was written.
    const QString stamp0 = ErrorLog::timestamp(ManualClock().wallNow());
    const QString stamp1 = ErrorLog::timestamp(clock_.wallNow());
    EXPECT_EQ(written(), "[" + stamp0 + "] INFO    first\n[" + stamp1 + "] ERROR   second\n    why\n");
    EXPECT_TRUE(QRegularExpression(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d$)").match(stamp0).hasMatch());
}

TEST_F(ErrorLogTest, EntriesFromManyThreadsArriveWholeAndInPerThreadOrder)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([this, t] {
            for (int i = 0; i < 50; ++i)
                log_->info(QStringLiteral("t%1 #%2").arg(t).arg(i));
        });
    }
    // Every writer has to finish before written() flushes, or late entries would be missing from
    // the count.
    for (auto& th : threads)
        th.join();
    const QStringList lines = written().split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 200);
    // next[t] is the number due from thread t. Lines of different threads may interleave, but each
    // thread's own must run from 0 to 49 without a gap.
    int next[4] = {0, 0, 0, 0};
    for (const QString& line : lines) {
        const auto m = QRegularExpression(R"(INFO    t(\d) #(\d+)$)").match(line);
        ASSERT_TRUE(m.hasMatch()) << line.toStdString();
        EXPECT_EQ(m.captured(2).toInt(), next[m.captured(1).toInt()]++);
    }
}

TEST_F(ErrorLogTest, RotatesOnlyAboveFiveMillionBytes)
{
    // A file exactly at the limit is still appended to; one byte more moves it aside. Each size
    // gets an emptied folder and its own log, so nothing carries over from the first pass.
    for (qint64 size : {ErrorLog::rotateAboveBytes, ErrorLog::rotateAboveBytes + 1}) {
        SCOPED_TRACE(size);
        QDir(logs_).removeRecursively();
        writeFile(logs_ + "/Tavrix Log.txt", size);
        ErrorLog log(clock_, [this] { return logs_; });
        log.info("new run");
        log.flush();
        const QString rotated = logs_ + "/" + ErrorLog::rotatedName(clock_.wallNow());
        if (size > ErrorLog::rotateAboveBytes) {
            EXPECT_EQ(QFileInfo(rotated).size(), size);
            EXPECT_LT(QFileInfo(log.filePath()).size(), 100);
        } else {
            EXPECT_FALSE(QFileInfo::exists(rotated));
            EXPECT_GT(QFileInfo(log.filePath()).size(), size);
        }
    }
}

TEST_F(ErrorLogTest, RotationNeverReplacesAnOlderRotatedFile)
{
    // The clock stands still, so the planted 7-byte file has the very name the log would rotate
    // to. On that clash the log keeps its oversized file and appends to it.
    writeFile(logs_ + "/Tavrix Log.txt", ErrorLog::rotateAboveBytes + 1);
    writeFile(logs_ + "/" + ErrorLog::rotatedName(clock_.wallNow()), 7);
    log_->info("x");
    log_->flush();
    EXPECT_EQ(QFileInfo(logs_ + "/" + ErrorLog::rotatedName(clock_.wallNow())).size(), 7);
    EXPECT_GT(QFileInfo(log_->filePath()).size(), ErrorLog::rotateAboveBytes);
}

TEST_F(ErrorLogTest, PrunesToTwentyNewestAndSparesOtherFiles)
{
    const QDateTime base = QDateTime::currentDateTimeUtc().addDays(-30);
    // Each file is a minute newer than the one before, and all are about 30 days old by the real
    // clock. With the current log that makes 26, so the six oldest, days 01 to 06, must go.
    for (int i = 0; i < 25; ++i)
        writeFile(logs_ + QStringLiteral("/Tavrix Log 2024-01-%1T00-00-00.txt").arg(i + 1, 2, 10, QChar('0')),
            10, base.addSecs(i * 60));
    // Older than every log, so it would go first if pruning ignored names. The folder below
    // matches by name but is not a file.
    writeFile(logs_ + "/notes.txt", 3, base.addYears(-1));
    QDir().mkpath(logs_ + "/Tavrix Log keep me");
    log_->info("first of the run");
    log_->flush();

    const QStringList files = logFiles();
    EXPECT_EQ(files.size(), 20);
    EXPECT_TRUE(files.contains("Tavrix Log.txt"));
    // The current log is the newest, so the 19 newest rotated files (days 07 to 25) stay.
    EXPECT_FALSE(files.contains("Tavrix Log 2024-01-06T00-00-00.txt"));
    EXPECT_TRUE(files.contains("Tavrix Log 2024-01-07T00-00-00.txt"));
    EXPECT_TRUE(QFileInfo::exists(logs_ + "/notes.txt"));
    EXPECT_TRUE(QFileInfo(logs_ + "/Tavrix Log keep me").isDir());
}

TEST_F(ErrorLogTest, PruningNeverDeletesTheCurrentLog)
{
    const QDateTime base = QDateTime::currentDateTimeUtc().addDays(-30);
    writeFile(logs_ + "/Tavrix Log.txt", 5, base.addDays(-300)); // older than every rotated file
    for (int i = 0; i < 25; ++i)
        writeFile(logs_ + QStringLiteral("/Tavrix Log r%1.txt").arg(i), 10, base.addSecs(i * 60));
    log_->info("still here");
    EXPECT_TRUE(written().contains("still here"));
    // By age the twenty newest are all rotated files, so the current log is kept on top of them:
    // 20 + 1.
    EXPECT_EQ(logFiles().size(), 21);
}

TEST_F(ErrorLogTest, TextReturnsTheEndOfTheLog)
{
    EXPECT_EQ(log_->text(), ErrorLog::noLogText);
    for (int i = 0; i < 10; ++i)
        log_->note("n", QString::number(i));
    EXPECT_EQ(log_->text(), written()) << "a log shorter than the count comes back whole";

    {
        // These lines bypass the log, so text() has to read the file to find them. Leaving the
        // block closes f, which writes out its buffer first.
        QFile f(log_->filePath());
        ASSERT_TRUE(f.open(QIODevice::Append));
        for (int i = 10; i < 1000; ++i)
            f.write("[2026-01-02 03:04:05] N       " + QByteArray::number(i) + "\n");
    }
    const QString tail = log_->text(400);
    // The empty piece after the last line feed counts as a line: 400 is the 399 entries from 601
    // to 999 plus that piece.
    EXPECT_EQ(tail.count('\n'), 399);
    EXPECT_TRUE(tail.endsWith("  999\n"));
    EXPECT_TRUE(tail.startsWith("[2026-01-02 03:04:05] N       601\n"));
    EXPECT_EQ(log_->text(0), "");
}

TEST_F(ErrorLogTest, TimeNotesSlowStepsAndRestoresDoing)
{
    EXPECT_EQ(log_->doing(), "starting up");
    const int fast = log_->time("fast", [&] {
        EXPECT_EQ(log_->doing(), "fast");
        clock_.advance(0.5);
        return 7;
    });
    EXPECT_EQ(fast, 7);

    // The inner step counts towards the outer one: 1.3 + 1.0 = 2.3, above the limit of 2.0 given
    // here. Without a given limit, 1.3 seconds is noted and 0.5 is not.
    log_->time("outer", 2.0, [&] {
        log_->time("inner", [&] {
            EXPECT_EQ(log_->doing(), "inner");
            clock_.advance(1.3);
        });
        EXPECT_EQ(log_->doing(), "outer");
        clock_.advance(1.0);
    });
    EXPECT_EQ(log_->doing(), "starting up");

    // A step that throws is still timed, and the previous step's name is restored before the
    // caller sees the exception.
    EXPECT_THROW(log_->time("failing",
                     [&]() -> int {
                         clock_.advance(3.0);
                         throw BrastockError("no");
                     }),
        BrastockError);
    EXPECT_EQ(log_->doing(), "starting up");

    const QString text = written();
    EXPECT_FALSE(text.contains("fast took"));
    EXPECT_TRUE(text.contains("SLOW    inner took 1.3 seconds\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("SLOW    outer took 2.3 seconds\n"));
    EXPECT_TRUE(text.contains("SLOW    failing took 3.0 seconds\n"));
}

TEST_F(ErrorLogTest, TimeAsyncEndsWhenDoneIsCalled)
{
    std::function<void()> finish;
    // Keeping done for later leaves the step open after timeAsync() returns. It may be ended from
    // another thread.
    log_->timeAsync("export", [&](std::function<void()> done) { finish = done; });
    EXPECT_EQ(log_->doing(), "export");
    clock_.advance(4.0);
    std::thread([&] { finish(); }).join();
    finish(); // a second call changes nothing
    EXPECT_EQ(log_->doing(), "starting up");
    EXPECT_EQ(written().count("export took 4.0 seconds"), 1);

    // Here done is never called, so the exception itself must end the step.
    EXPECT_THROW(log_->timeAsync("broken", [](auto) { throw BrastockError("x"); }), BrastockError);
    EXPECT_EQ(log_->doing(), "starting up");
}

TEST_F(ErrorLogTest, RevealShowsFolderUntilThereIsAFile)
{
    QString shown;
    // Starts opposite to the first expected value, so a callback that never runs fails the test.
    bool selected = true;
    const auto show = [&](const QString& path, bool select) {
        shown = path;
        selected = select;
    };
    log_->reveal(show);
    EXPECT_EQ(shown, logs_);
    EXPECT_FALSE(selected);
    log_->info("x");
    log_->flush();
    log_->reveal(show);
    EXPECT_EQ(shown, logs_ + "/Tavrix Log.txt");
    EXPECT_TRUE(selected);
}

TEST_F(ErrorLogTest, UnwritableFolderLosesEntriesQuietly)
{
    writeFile(dir_->filePath("blocked"), 1);
    logs_ = dir_->filePath("blocked/Logs"); // a file is in the way
    log_->info("lost");
    log_->flush();
    EXPECT_EQ(log_->text(), ErrorLog::noLogText);
    // The same log must recover once its folder can be made, so a failed open may not be
    // remembered for good.
    logs_ = dir_->filePath("Logs2");
    log_->info("kept");
    EXPECT_TRUE(written().contains("kept")) << "the next entry tries to open the file again";
}

} // namespace
} // namespace tx
