/*
 * Runs SafeFile against real files, links, pipes and folders laid out in a temporary folder, then
 * looks at the disk to see what a read, write, set-aside or sweep left there. The helpers put and
 * contents use plain QFile, so the expected bytes do not depend on the code under test. One test
 * starts this same executable again as a child process, hands it a target through an environment
 * variable and kills it in mid-write; the child's body is itself a test that skips when the
 * variable is unset. Tables of cases cover the functions that work on names and text alone.
 */
#include "platform/sys/file_names.h"
#include "platform/sys/safe_file.h"
#include "support/test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <gtest/gtest.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace tx {

namespace {

// The assertion returns from this helper only, so after a failed open the calling test is marked
// failed but goes on. The QFile destructor closes and flushes the file, which puts the bytes on
// disk by the time the call returns.
void put(const QString& path, const QByteArray& data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// An empty result can mean an empty file or one that could not be opened, so comparisons against
// non-empty text also prove that the file is there.
QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The temporaries of `name` in `folder`.
QStringList temporariesOf(const QString& folder, const QString& name)
{
    QStringList found;
    // Temporaries start with a dot and would not be listed without QDir::Hidden. QDir::System adds
    // entries such as pipes and broken links.
    for (const QString& entry : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (SafeFile::isTemporaryOf(entry, name))
            found.append(entry);
    return found;
}

// The file the child run of SafeFile.AWriteThatNeverEnds writes.
constexpr const char* kEndlessWrite = "TX_ENDLESS_WRITE_TARGET";

} // namespace

// Every kind of thing that can stand where a store expects its file; none may block or be followed.
TEST(SafeFile, ReadsOnlyRegularFilesWithinTheLimit)
{
    auto dir = test::makeTempDir();
    const QString d = dir->path();
    put(d + "/plain", "hello");
    put(d + "/big", QByteArray(2000, 'x'));
    // A plain blocking open of a pipe with no writer waits for one, so a reader that opened it
    // that way would hang here instead of failing.
    ASSERT_EQ(::mkfifo(QFile::encodeName(d + "/fifo").constData(), 0600), 0);
    QDir(d).mkdir("folder");
    // QFile::link takes the target first and the link's own name second: loop-a and loop-b point
    // at each other, and dangling points at a name that is never created.
    ASSERT_TRUE(QFile::link(d + "/loop-a", d + "/loop-b"));
    ASSERT_TRUE(QFile::link(d + "/loop-b", d + "/loop-a"));
    ASSERT_TRUE(QFile::link(d + "/nowhere", d + "/dangling"));
    ASSERT_TRUE(QFile::link(d + "/plain", d + "/to-plain"));
    ASSERT_TRUE(QFile::link(d + "/fifo", d + "/to-fifo"));

    struct Case {
        const char* name;
        SafeFile::Status status;
    };
    const Case cases[] = {
        {"plain", SafeFile::Status::ok},
        {"to-plain", SafeFile::Status::ok},
        {"big", SafeFile::Status::tooLarge},
        {"fifo", SafeFile::Status::notRegular},
        {"to-fifo", SafeFile::Status::notRegular},
        {"folder", SafeFile::Status::notRegular},
        {"loop-a", SafeFile::Status::linkLoop},
        {"dangling", SafeFile::Status::missing},
        {"absent", SafeFile::Status::missing},
    };
    for (const Case& c : cases) {
        const SafeFile::Read r = SafeFile::read(d + "/" + c.name, 1000);
        EXPECT_EQ(r.status, c.status) << c.name;
        // A missing file comes back without error text, as a good read does; the status alone
        // tells the two apart. The other failures must explain themselves.
        EXPECT_EQ(
            r.error.isEmpty(), c.status == SafeFile::Status::ok || c.status == SafeFile::Status::missing)
            << c.name;
        // Read a piece at a time, the same checks and the same bytes.
        SafeFile::Source source(d + "/" + c.name, 1000);
        EXPECT_EQ(source.status(), c.status) << c.name;
        QByteArray pieces;
        // Two bytes force several rounds: "hello" arrives as "he", "ll" and "o", and the next call
        // returns zero or less and ends the loop. For a refused file the pieces must still equal
        // whatever the whole read returned.
        char buffer[2];
        for (qsizetype n; (n = source.read(buffer, sizeof buffer)) > 0;)
            pieces.append(buffer, n);
        EXPECT_EQ(pieces, r.data) << c.name;
    }
    EXPECT_EQ(SafeFile::read(d + "/plain", 1000).data, QByteArray("hello"));
    EXPECT_EQ(SafeFile::read(d + "/plain", 5).status, SafeFile::Status::ok); // the limit is inclusive
    // Root may read a file whatever its mode bits say, so mode 0 proves nothing when the tests run
    // as root.
    if (::geteuid() != 0) {
        ::chmod(QFile::encodeName(d + "/plain").constData(), 0);
        EXPECT_EQ(SafeFile::read(d + "/plain", 1000).status, SafeFile::Status::unreadable);
    }
}

TEST(SafeFile, WriteReplacesALinkAndNeverItsTarget)
{
    auto dir = test::makeTempDir();
    const QString d = dir->path();
    put(d + "/target", "keep me");
    ASSERT_TRUE(QFile::link(d + "/target", d + "/store.json"));
    ASSERT_TRUE(QFile::link(d + "/missing", d + "/dangling.json"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(d + "/fifo.json").constData(), 0600), 0);

    // Each name is occupied by something a plain open would follow or wait on. The write has to
    // put a new regular file in its place.
    for (const char* name : {"store.json", "dangling.json", "fifo.json"}) {
        const QString path = d + "/" + name;
        const SafeFile::Write w = SafeFile::write(path, "[1]");
        EXPECT_TRUE(w.ok) << name << w.error.toStdString();
        EXPECT_FALSE(QFileInfo(path).isSymLink()) << name;
        EXPECT_TRUE(QFileInfo(path).isFile()) << name;
        EXPECT_EQ(contents(path), QByteArray("[1]")) << name;
    }
    // A write that followed store.json would have changed these bytes, and one that followed
    // dangling.json would have created the file named missing.
    EXPECT_EQ(contents(d + "/target"), QByteArray("keep me"));
    EXPECT_FALSE(QFileInfo::exists(d + "/missing"));
    // Nothing temporary is left behind.
    EXPECT_EQ(QDir(d).entryList(QDir::Files | QDir::Hidden | QDir::System).filter(".tmp").size(), 0);
}

TEST(SafeFile, WriteFailsWithAReasonAndKeepsModes)
{
    auto dir = test::makeTempDir();
    const QString d = dir->path();
    QDir(d).mkdir("in-the-way");
    // A folder cannot be replaced by a file, so the write has to report failure with a reason and
    // leave the folder standing.
    const SafeFile::Write blocked = SafeFile::write(d + "/in-the-way", "x");
    EXPECT_FALSE(blocked.ok);
    EXPECT_FALSE(blocked.error.isEmpty());
    EXPECT_TRUE(QFileInfo(d + "/in-the-way").isDir());

    // The old file is narrowed to 0600 before it is written again. A replacement that took the
    // common default of 0644 would open a private file to other users.
    put(d + "/private", "old");
    ::chmod(QFile::encodeName(d + "/private").constData(), 0600);
    ASSERT_TRUE(SafeFile::write(d + "/private", "new").ok);
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(d + "/private").constData(), &st), 0);
    // The mask drops the file type bits that st_mode also carries.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // Mode 0500 allows the folder to be entered and listed but no entry to be added, so neither a
    // temporary nor the final file can be made in it. Root is not held by that, hence the
    // condition.
    if (::geteuid() != 0) {
        QDir(d).mkdir("readonly");
        ::chmod(QFile::encodeName(d + "/readonly").constData(), 0500);
        const SafeFile::Write denied = SafeFile::write(d + "/readonly/a.json", "x");
        EXPECT_FALSE(denied.ok);
        EXPECT_FALSE(denied.error.isEmpty());
        ::chmod(QFile::encodeName(d + "/readonly").constData(), 0700);
    }
}

// A content written a piece at a time lands whole, or not at all: a producer that gives up or
// throws leaves the old file and no temporary beside it.
TEST(SafeFile, StreamedWriteLandsWholeOrLeavesTheOldFile)
{
    auto dir = test::makeTempDir();
    const QString path = dir->filePath(QStringLiteral("doc.txt"));
    ASSERT_TRUE(SafeFile::write(path, "old").ok);
    // Builds a producer that hands over both pieces and then returns the given result. With false,
    // the content was delivered in full and the producer's answer alone must cancel the write. The
    // && chain also stops at the first put that fails.
    const auto produceThen = [](bool result) {
        return [result](const SafeFile::Put& put) { return put("new ") && put("pieces") && result; };
    };
    EXPECT_FALSE(SafeFile::writeStreamed(path, produceThen(false)).ok);
    EXPECT_EQ(SafeFile::read(path, SafeFile::noLimit).data, QByteArray("old"));
    // The exception has to reach the caller unchanged, and the temporary holding "half" must be
    // gone by then.
    EXPECT_THROW(SafeFile::writeStreamed(path,
                     [](const SafeFile::Put& put) -> bool {
                         put("half");
                         throw std::runtime_error("stopped");
                     }),
        std::runtime_error);
    EXPECT_EQ(SafeFile::read(path, SafeFile::noLimit).data, QByteArray("old"));
    // Comparing the full listing, hidden entries included, catches a leftover under whatever name
    // it has.
    EXPECT_EQ(QDir(dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList {"doc.txt"});

    EXPECT_TRUE(SafeFile::writeStreamed(path, produceThen(true)).ok);
    EXPECT_EQ(SafeFile::read(path, SafeFile::noLimit).data, QByteArray("new pieces"));
    EXPECT_EQ(QDir(dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList {"doc.txt"});
}

// setAside moves the file and returns the path it ended up at. When the wanted name is taken it
// counts upwards from -2, so each put below starts with the original path free again.
TEST(SafeFile, SetAsideNeverReplacesAnEarlierCopy)
{
    auto dir = test::makeTempDir();
    const QString d = dir->path();
    const QString path = d + "/Defaults.json";
    put(path, "first");
    EXPECT_EQ(SafeFile::setAside(path, path + ".damaged"), path + ".damaged");
    put(path, "second");
    EXPECT_EQ(SafeFile::setAside(path, path + ".damaged"), path + ".damaged-2");
    put(path, "third");
    EXPECT_EQ(SafeFile::setAside(path, path + ".damaged"), path + ".damaged-3");
    EXPECT_EQ(contents(path + ".damaged"), QByteArray("first"));
    EXPECT_EQ(contents(path + ".damaged-2"), QByteArray("second"));
    EXPECT_EQ(contents(path + ".damaged-3"), QByteArray("third"));
    // The third move left no file at the path, and an empty string is the answer for that.
    EXPECT_TRUE(SafeFile::setAside(path, path + ".damaged").isEmpty()); // nothing left to move
}

// The accepted shape is a dot, the store's full name, a dot, a run of lower-case letters or
// digits, and .tmp. The 13-character run in the second case passes while the 14-character one in
// the last does not. Capitals, a second dot in the run, a missing run and a longer store name are
// refused too.
TEST(SafeFile, TellsTheTemporariesOfAtomicWritesApart)
{
    struct Case {
        const char* file;
        const char* name;
        bool temporary;
    } const cases[] = {
        {".session.tavrix.k3.tmp", "session.tavrix", true},
        {".Defaults.json.3w5e11264sgsf.tmp", "Defaults.json", true},
        {".session.tavrix.k3.tmp", "session-info.json", false},
        {".session.tavrix.tmp", "session.tavrix", false},
        {".session.tavrix.K3.tmp", "session.tavrix", false},
        {".session.tavrixx.k3.tmp", "session.tavrix", false},
        {"x.session.tavrix.k3.tmp", "session.tavrix", false},
        {".session.tavrix-k3.tmp", "session.tavrix", false},
        {".session.tavrix.k.3.tmp", "session.tavrix", false},
        {".Defaults.json.12345678901234.tmp", "Defaults.json", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SafeFile::isTemporaryOf(c.file, c.name), c.temporary) << c.file << " " << c.name;
}

// A write of ours leaves exactly such a name while it runs; what a killed one left is deleted, and
// nothing else: not another store's, not a link or a folder of the pattern.
TEST(SafeFile, RemovesOnlyTheNamedStoresTemporaries)
{
    auto dir = test::makeTempDir();
    const QString d = dir->path();
    put(d + "/Defaults.json", "{}");
    put(d + "/.Defaults.json.a1.tmp", "{\"to");
    put(d + "/.Defaults.json.zz99.tmp", "");
    put(d + "/.themes.json.a1.tmp", "[");
    // This link and the folder below have names that fit the pattern exactly, so it is their type
    // alone that must save them.
    ASSERT_TRUE(QFile::link(d + "/Defaults.json", d + "/.Defaults.json.link.tmp"));
    ASSERT_TRUE(QDir(d).mkdir(".Defaults.json.dir.tmp"));
    QStringList removed = SafeFile::removeTemporaries(d, {QStringLiteral("Defaults.json")});
    removed.sort();
    EXPECT_EQ(removed, (QStringList {".Defaults.json.a1.tmp", ".Defaults.json.zz99.tmp"}));
    QStringList left
        = QDir(d).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    left.sort();
    EXPECT_EQ(left,
        (QStringList {
            ".Defaults.json.dir.tmp", ".Defaults.json.link.tmp", ".themes.json.a1.tmp", "Defaults.json"}));
    EXPECT_EQ(contents(d + "/Defaults.json"), QByteArray("{}"));
}

// A write killed halfway leaves its temporary; a sweep while the write still runs in another
// process leaves it alone, the first sweep after the kill removes it, and the file is the old one.
TEST(SafeFile, SweepsTheTemporaryOfAKilledWriteButNotOfALiveOne)
{
    auto dir = test::makeTempDir();
    const QString d = dir->path();
    const QString name = QStringLiteral("Work.tavrix");
    put(d + u'/' + name, "old");

    // The child has to be a separate process, because a kill that spared this one could not be
    // staged with a thread.
    QProcess writer;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With sharding variables inherited, the child could find its single test assigned to another
    // shard, run nothing and never print the marker.
    env.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
    env.remove(QStringLiteral("GTEST_SHARD_INDEX"));
    env.insert(QString::fromUtf8(kEndlessWrite), d + u'/' + name);
    writer.setProcessEnvironment(env);
    writer.start(QCoreApplication::applicationFilePath(),
        {QStringLiteral("--gtest_filter=SafeFile.AWriteThatNeverEnds")});
    QByteArray said;
    // The output is gathered because the marker may arrive split over two reads. waitForReadyRead
    // returns false on a timeout or when the child exits, so a child that fails early ends the
    // loop and the assertion shows what it said.
    while (!said.contains("writing\n") && writer.waitForReadyRead(60000))
        said += writer.readAllStandardOutput();
    ASSERT_TRUE(said.contains("writing\n")) << said.toStdString();

    // The marker is printed after the put, so from here on the temporary exists and the child sits
    // in its pause loop.
    const QStringList live = temporariesOf(d, name);
    ASSERT_EQ(live.size(), 1);
    // The full 1 MiB is already in the file, which shows that the put did not leave it in a buffer
    // of the child.
    EXPECT_EQ(QFileInfo(d + u'/' + live.front()).size(), 1 << 20);
    EXPECT_TRUE(SafeFile::removeTemporaries(d, {name}).isEmpty());
    EXPECT_EQ(temporariesOf(d, name), live);

    // On Unix this sends SIGKILL, which gives the child no chance to clean up. Waiting for its end
    // matters: a sweep before that could still meet a live writer.
    writer.kill();
    ASSERT_TRUE(writer.waitForFinished(60000));
    EXPECT_EQ(temporariesOf(d, name), live); // the kill left it
    EXPECT_EQ(SafeFile::removeTemporaries(d, {name}), live);
    EXPECT_TRUE(temporariesOf(d, name).isEmpty());
    EXPECT_EQ(contents(d + u'/' + name), QByteArray("old"));
}

// Run by the test above in a process of its own, which kills it; skipped otherwise.
TEST(SafeFile, AWriteThatNeverEnds)
{
    const QString target = qEnvironmentVariable(kEndlessWrite);
    // An ordinary run of the whole suite leaves here; without the skip it would block forever in
    // the loop below.
    if (target.isEmpty())
        GTEST_SKIP() << "run by SweepsTheTemporaryOfAKilledWriteButNotOfALiveOne";
    (void)SafeFile::writeStreamed(target, [](const SafeFile::Put& put) {
        // The put must come before the marker, since the parent inspects the temporary as soon as
        // it reads the line.
        put(QByteArray(1 << 20, 'x'));
        std::fputs("writing\n", stdout);
        // Standard output is fully buffered when it goes to a pipe, so without the flush the
        // parent would wait for a line that never leaves this process.
        std::fflush(stdout);
        // pause returns after a handled signal, hence the loop around it.
        for (;;)
            ::pause();
        return true;
    });
}

// A sweep in the writing process itself leaves the temporary it is writing, and the write ends
// whole.
TEST(SafeFile, ASweepDuringAWriteLeavesItsTemporary)
{
    auto dir = test::makeTempDir();
    const QString d = dir->path();
    // Gives the sweep something to delete, so that the test cannot pass with a sweep that does
    // nothing.
    put(d + "/.Work.tavrix.left1.tmp", "left by a killed save");
    QStringList swept;
    const SafeFile::Write w = SafeFile::writeStreamed(d + "/Work.tavrix", [&](const SafeFile::Put& put) {
        // Sweeping from inside the producer places the sweep in the middle of the write. Both
        // temporaries then match the name, and only the abandoned one may go.
        swept = SafeFile::removeTemporaries(d, {QStringLiteral("Work.tavrix")});
        return put("new");
    });
    ASSERT_TRUE(w.ok) << w.error.toStdString();
    EXPECT_EQ(swept, QStringList {".Work.tavrix.left1.tmp"});
    EXPECT_EQ(contents(d + "/Work.tavrix"), QByteArray("new"));
    EXPECT_TRUE(temporariesOf(d, QStringLiteral("Work.tavrix")).isEmpty());
}

// The limit is 3, so three nested brackets pass and four fail. Brackets inside a string do not
// count, and an escaped quote does not end the string. The last case is never closed, so the depth
// has to be judged without the text being valid JSON.
TEST(SafeFile, JsonDepthIsMeasuredOutsideStrings)
{
    const std::pair<QByteArray, bool> cases[] = {
        {"{}", true},
        {"[[[1]]]", true},
        {"[[[[1]]]]", false},
        {"{\"a\":\"[[[[[[\"}", true},
        {"[\"\\\"[[[[[\"]", true},
        {QByteArray(100000, '['), false},
    };
    for (const auto& [text, within] : cases)
        EXPECT_EQ(SafeFile::jsonDepthWithin(text, 3), within) << text.left(40).toStdString();
}

// Separators turn into dashes and control characters into spaces, then leading dots and spaces go:
// "../../etc/passwd" becomes "..-..-etc-passwd" and ends as "-..-etc-passwd". When nothing
// remains, the fallback is used.
TEST(FileNames, MakesOnePlainNameOrTheFallback)
{
    const struct {
        QString text;
        QString expected;
    } cases[] = {
        {"Holiday 2024", "Holiday 2024"},
        {"../../etc/passwd", "-..-etc-passwd"},
        {"a/b\\c", "a-b-c"},
        {QString("nul") + QChar(0) + "inside", "nul inside"},
        {"two\nlines\r\n", "two lines"},
        {"..", "Fallback"},
        {"...hidden", "hidden"},
        {"  . spaced ", "spaced"},
        {"", "Fallback"},
        {QString(QChar(0x2028)), "Fallback"},
        {"tab\there", "tab here"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileNames::safe(c.text, "Fallback"), c.expected) << c.text.toStdString();
    // The fallback is cleaned by the same rules, and "Untitled" stands in when that is empty as
    // well.
    EXPECT_EQ(FileNames::safe("", ""), QString("Untitled"));
    EXPECT_EQ(FileNames::safe("", "../x"), QString("-x"));
}

TEST(FileNames, CutsOnWholeCharactersWithinTheLimit)
{
    const QString emoji = QString::fromUtf8("\xF0\x9F\x8E\xB5"); // four bytes, a surrogate pair
    // The limit counts UTF-8 bytes: two characters take 8 of the 10, and a third would need 12.
    const QString made = FileNames::safe(emoji.repeated(100), "x", 10);
    EXPECT_EQ(made, emoji.repeated(2));
    EXPECT_LE(FileNames::safe(QString(1000, u'e'), "x").toUtf8().size(), FileNames::defaultLimit);
    // Here each character takes two bytes, so a cut at exactly 5 would split the third one.
    EXPECT_EQ(FileNames::safe(QString::fromUtf8("\xC3\xA9").repeated(10), "x", 5),
        QString::fromUtf8("\xC3\xA9").repeated(2));
}

} // namespace tx
