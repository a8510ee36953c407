/*
 * Tests the waveform files WaveformPro keeps on disk: where they lie, how their names are derived,
 * how they are encoded and when old ones are deleted. A test makes a small media file, saves a
 * made-up waveform for it and reads it back by the same path. The key depends on the file's size
 * and modification time, so the media file must be in place before save() and unchanged until
 * cached(). The trim tests skip the media and fill the folder with sparse files whose access times
 * they set.
 */
#include "media/waveform_pro.h"

#include "support/scoped_settings.h"
#include "support/test_support.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace tx {
namespace {

// Sets a file's access or modification time in seconds since 1970 (the other is left alone).
void setTime(const QString& path, double seconds, bool access)
{
    // utimensat() takes the access time first and the modification time second. UTIME_OMIT leaves
    // the entry that is not filled in below as it is.
    timespec times[2] = {{0, UTIME_OMIT}, {0, UTIME_OMIT}};
    timespec& t = times[access ? 0 : 1];
    t.tv_sec = time_t(seconds);
    // The fraction becomes nanoseconds: 1700000000.5 gives 1700000000 s and 500,000,000 ns.
    t.tv_nsec = long((seconds - double(t.tv_sec)) * 1e9);
    ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

// Cuts an existing file to the new content, which also gives it a new modification time.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A file of the given length without writing its bytes (sparse), so hundreds of megabytes cost
// nothing on disk.
void sparseFile(const QString& path, qint64 size)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_TRUE(f.resize(size));
}

WaveData sample(int buckets)
{
    WaveData w;
    for (int i = 0; i < buckets; ++i) {
        w.mins.push_back(-0.01f * float(i));
        w.maxs.push_back(0.02f * float(i));
        w.rms.push_back(0.005f * float(i));
    }
    w.duration = buckets / 100.0 + 0.003;
    w.complete = true;
    return w;
}

// Fixture that points the support folder at a temporary one, so saving and trimming touch no real
// cache.
class WaveformCache : public testing::Test {
protected:
    void SetUp() override { supportDir.emplace("TX_SUPPORT_DIR", support->path().toUtf8()); }
    void TearDown() override { supportDir.reset(); }

    // The bytes need not be sound: they matter here through their length, which is part of the
    // key.
    QString media(const QString& name, const QByteArray& bytes = "audio")
    {
        const QString path = work->path() + "/" + name;
        writeFile(path, bytes);
        return path;
    }
    // Names in the cache folder, without hidden ones, which entryList() leaves out unless asked
    // for them.
    QStringList cacheFiles() const { return QDir(WaveformPro::dir()).entryList(QDir::Files); }

    std::unique_ptr<QTemporaryDir> support = test::makeTempDir();
    std::unique_ptr<QTemporaryDir> work = test::makeTempDir();
    std::optional<test::EnvironmentSwitch> supportDir; // the support folder is `support` during a test
};

TEST_F(WaveformCache, TheFolderIsWaveformsInTheCachesFolder)
{
    EXPECT_EQ(WaveformPro::dir(), support->path() + "/Caches/Waveforms");
    // The test does not make the folder; asking for its path has to be enough.
    EXPECT_TRUE(QDir(WaveformPro::dir()).exists());
}

TEST_F(WaveformCache, KeyHashesPathSizeAndWholeSecondModificationTime)
{
    // A file that does not exist still has a key, and the same one each time.
    EXPECT_EQ(WaveformPro::key("/nonexistent/x.wav"),
        "ceac149b8b08328bc80594c9510f10dad975871c08a29b768498c76a5203fd93");

    const QString path = media("tone.wav", "12345");
    const std::pair<double, const char*> cases[] = {
        {1700000000.0, "1700000000.0"}, {1700000000.4, "1700000000.0"},
        {1700000000.5, "1700000001.0"}, // halves away from zero
    };
    // For the last case the hashed text is the path followed by "|5|1700000001.0|v2", 5 being the
    // file size. A change to this text makes every saved waveform miss.
    for (const auto& [mtime, text] : cases) {
        setTime(path, mtime, false);
        const QByteArray expected
            = QCryptographicHash::hash((path + "|5|" + text + "|v2").toUtf8(), QCryptographicHash::Sha256)
                  .toHex();
        EXPECT_EQ(WaveformPro::key(path), QString::fromLatin1(expected)) << text;
    }
}

TEST_F(WaveformCache, OneBucketIs36BytesAndReadsBackEqual)
{
    const QString path = media("one.wav");
    WaveData w = sample(1);
    // sample(1) holds zeros alone, so one value is set to show that the bucket is really stored.
    w.maxs[0] = 0.75f;
    w.channels = 1;
    WaveformPro::save(w, path);
    QFile f(WaveformPro::dir() + "/" + WaveformPro::key(path) + ".wave");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // A bucket takes 12 bytes, three floats of 4, after 24 fixed bytes: 24 + 12 = 36, and 48 for
    // the two buckets used further down.
    EXPECT_EQ(bytes.size(), 36);
    EXPECT_TRUE(bytes.startsWith("1WXT"));
    const auto back = WaveformPro::cached(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, w);
    EXPECT_EQ(cacheFiles().size(), 1); // no temporary file left behind

    // Saved under the same key, so it must replace the first waveform.
    const WaveData many = sample(500);
    WaveformPro::save(many, path);
    EXPECT_EQ(WaveformPro::cached(path), many);
}

TEST_F(WaveformCache, IncompleteOrEmptyWaveformsAreNeverWritten)
{
    const QString path = media("partial.wav");
    // Each of the two breaks one condition: this one has buckets but is not complete, the next is
    // complete but has no buckets.
    WaveData partial = sample(3);
    partial.complete = false;
    WaveData empty;
    empty.complete = true;
    WaveformPro::save(partial, path);
    WaveformPro::save(empty, path);
    EXPECT_TRUE(cacheFiles().isEmpty());
    EXPECT_FALSE(WaveformPro::cached(path));
}

TEST_F(WaveformCache, DamagedFilesReadAsNoEntry)
{
    const QByteArray good = WaveformPro::encode(sample(2)); // 48 bytes
    QByteArray badMagic = good;
    badMagic[0] = 'X';
    QByteArray noBuckets = good;
    // Bytes 4 to 7 hold the bucket count, lowest byte first, which is why 0x40 in byte 7 below
    // means 0x40000000.
    noBuckets[4] = noBuckets[5] = noBuckets[6] = noBuckets[7] = 0;
    QByteArray huge = good;
    // 0x40000000 buckets: 12·n wraps to 0 in 32 bits, which must not pass the length check.
    huge[4] = huge[5] = huge[6] = 0;
    huge[7] = 0x40;
    QByteArray extra = good + QByteArray(5, 'z');
    // The smallest valid file has 36 bytes, so 32 cannot hold a bucket. The arrays must be there
    // in full: 47 of 48 bytes is refused too.
    const std::pair<const char*, QByteArray> cases[] = {
        {"exactly 32 bytes", good.left(32)},
        {"one byte short", good.left(good.size() - 1)},
        {"bad magic", badMagic},
        {"no buckets", noBuckets},
        {"count that wraps", huge},
        {"empty", QByteArray()},
    };
    for (const auto& [name, bytes] : cases)
        EXPECT_FALSE(WaveformPro::decode(bytes)) << name;
    EXPECT_EQ(WaveformPro::decode(extra), sample(2)); // bytes after the arrays are ignored

    const QString path = media("damaged.wav");
    // Written under the right key, so cached() finds the file and has to refuse it for its
    // content.
    writeFile(WaveformPro::dir() + "/" + WaveformPro::key(path) + ".wave", good.left(40));
    EXPECT_FALSE(WaveformPro::cached(path));
}

TEST_F(WaveformCache, AChangedMediaFileMisses)
{
    const QString path = media("touched.wav");
    setTime(path, 1700000000, false);
    WaveformPro::save(sample(4), path);
    ASSERT_TRUE(WaveformPro::cached(path));
    setTime(path, 1700000100, false);
    EXPECT_FALSE(WaveformPro::cached(path));
    // The old time is put back first, so that the entry would match again were it not for the
    // longer content written next.
    setTime(path, 1700000000, false);
    writeFile(path, "longer audio");
    EXPECT_FALSE(WaveformPro::cached(path));
}

// How many equal files fill the folder and how many of them trim() should delete.
struct TrimCase {
    const char* name;
    int files; // of 10,000,000 bytes each, accessed oldest first in name order
    int deleted; // the oldest this many go
};

void PrintTo(const TrimCase& c, std::ostream* os)
{
    *os << c.name;
}

class WaveformTrim : public WaveformCache, public testing::WithParamInterface<TrimCase> { };

TEST_P(WaveformTrim, DeletesLeastRecentlyAccessedUntilUnder200MB)
{
    const auto& c = GetParam();
    const QString dir = WaveformPro::dir();
    // Listing order is not access order: names run against the access times.
    for (int i = 0; i < c.files; ++i) {
        // The names count down as the access times go up: with 31 files the oldest is 031.wave and
        // the newest 001.wave. Deleting in name order would remove the wrong ones.
        const QString path = dir + QString("/%1.wave").arg(c.files - i, 3, 10, QChar('0'));
        sparseFile(path, 10'000'000);
        // Set after the file is made, one minute apart, so that no two files tie for oldest.
        setTime(path, 1600000000 + i * 60, true);
    }
    WaveformPro::trim();
    const QStringList left = cacheFiles();
    EXPECT_EQ(left.size(), c.files - c.deleted);
    for (int i = 0; i < c.files; ++i) {
        const QString name = QString("%1.wave").arg(c.files - i, 3, 10, QChar('0'));
        // The first c.deleted files made are the oldest and must be gone; the rest must all
        // remain.
        EXPECT_EQ(left.contains(name), i >= c.deleted) << name.toStdString();
    }
}

// Trimming starts above 300 MB, not at it, and goes on until the total is below 200 MB. From 310
// MB, eleven deletions leave exactly 200, so a twelfth is needed and 190 remain.
INSTANTIATE_TEST_SUITE_P(Cases, WaveformTrim,
    testing::Values(TrimCase {"Exactly300MBDeletesNothing", 30, 0},
        TrimCase {"At310MBTrimsBelow200MB", 31, 12}, TrimCase {"SmallFolderIsLeftAlone", 3, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WaveformCache, TrimCountsHiddenEntriesWhateverTheirName)
{
    const QString dir = WaveformPro::dir();
    // The two sizes add up to 310 MB, over the limit. Were the hidden file not counted, the total
    // would be 160 MB and nothing would go; counted, it is the oldest and its deletion is enough.
    sparseFile(dir + "/.hidden", 150'000'000);
    setTime(dir + "/.hidden", 1000, true);
    sparseFile(dir + "/recent.wave", 160'000'000);
    setTime(dir + "/recent.wave", 2000000000, true);
    WaveformPro::trim();
    // Hidden entries are asked for here, or a hidden file left behind would not show.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList {"recent.wave"});
}

} // namespace
} // namespace tx
