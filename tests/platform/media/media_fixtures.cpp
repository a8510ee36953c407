#include "media_fixtures.h"

#include "support/test_support.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <vector>

namespace tx::test::media {

namespace {
std::unique_ptr<QTemporaryDir>& dir()
{
    static std::unique_ptr<QTemporaryDir> d = makeTempDir();
    return d;
}

struct MadeFile {
    const char* name;
    QStringList args;
};

// In order: a file may be made from one listed before it, named by its path in `in`.
std::vector<MadeFile> madeFiles(const QString& in)
{
    return {
        {"av.mp4",
            {"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=30:duration=2", "-f", "lavfi", "-i",
                "sine=frequency=440:sample_rate=48000:duration=2", "-ac", "2", "-c:v", "libx264", "-preset",
                "veryfast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest"}},
        {"plain.mov",
            {"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=30:duration=1", "-c:v", "libx264", "-preset",
                "veryfast", "-pix_fmt", "yuv420p"}},
        // The rotation tag is written only when the stream is copied, hence two steps.
        {"rot.mov", {"-i", in + "/plain.mov", "-c", "copy", "-metadata:s:v:0", "rotate=90"}},
        {"tone.wav",
            {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=3", "-ac", "2", "-c:a",
                "pcm_s16le"}},
        {"index-first.mp4",
            {"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=30:duration=4", "-f", "lavfi", "-i",
                "sine=frequency=440:sample_rate=48000:duration=4", "-ac", "2", "-c:v", "libx264", "-preset",
                "veryfast", "-pix_fmt", "yuv420p", "-g", "15", "-c:a", "aac", "-shortest", "-movflags",
                "+faststart"}},
    };
}

QByteArray recipe()
{
    QByteArray text;
    for (const auto& f : madeFiles("<dir>"))
        text += QByteArray(f.name) + ": " + f.args.join(' ').toUtf8() + "\n";
    return text;
}

// Set once, before the first test, by MakeSharedFiles.
QString& sharedDir()
{
    static QString d;
    return d;
}

QString inShared(const QString& name)
{
    return sharedDir() + "/" + name;
}

// Finds or makes the shared files on the main thread before the first test, while no other thread
// of ours runs and no lock is held: ffmpeg is started by forking, and ThreadSanitizer loses track of
// the main thread's locks after a fork made while one was held, then reports races that are not.
// They are made once per build, not per test process (see sharedFixtureDir).
class MakeSharedFiles : public testing::Environment {
public:
    void SetUp() override
    {
        sharedDir() = sharedFixtureDir("media-fixtures", recipe(), [](const QString& in) {
            for (const auto& f : madeFiles(in)) {
                if (!makeMedia(in + "/" + f.name, f.args)) {
                    ADD_FAILURE() << "could not make " << f.name;
                    return false;
                }
            }
            return true;
        });
        ASSERT_FALSE(sharedDir().isEmpty()) << "no shared media fixtures";
    }
};

[[maybe_unused]] testing::Environment* const makeSharedFiles
    = testing::AddGlobalTestEnvironment(new MakeSharedFiles);

} // namespace

QString fixtureDir()
{
    return dir()->path();
}

QString clipAV()
{
    return inShared("av.mp4");
}

QString clipRotated()
{
    return inShared("rot.mov");
}

QString toneWav()
{
    return inShared("tone.wav");
}

QString clipIndexFirst()
{
    return inShared("index-first.mp4");
}

QString cutShort(const QString& path, double fraction, const QString& name)
{
    static std::mutex m;
    std::lock_guard lock(m);
    const QString out = fixtureDir() + "/" + name;
    if (QFileInfo::exists(out))
        return out;
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = in.readAll();
    QFile cut(out);
    if (!cut.open(QIODevice::WriteOnly))
        return {};
    cut.write(bytes.left(qsizetype(double(bytes.size()) * fraction)));
    return out;
}

namespace {

quint32 crc32(const QByteArray& data)
{
    quint32 crc = 0xffffffffu;
    for (const char ch : data) {
        crc ^= quint8(ch);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void appendBigEndian(QByteArray& out, quint32 v)
{
    out.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
}

void appendChunk(QByteArray& out, const char* type, const QByteArray& body)
{
    appendBigEndian(out, quint32(body.size()));
    const QByteArray typed = QByteArray(type) + body;
    out.append(typed);
    appendBigEndian(out, crc32(typed));
}

} // namespace

QString pngClaiming(quint32 width, quint32 height, const QString& name)
{
    const QString path = fixtureDir() + "/" + name;
    QByteArray ihdr;
    appendBigEndian(ihdr, width);
    appendBigEndian(ihdr, height);
    ihdr.append(char(8)).append(char(2)).append(char(0)).append(char(0)).append(char(0)); // 8-bit RGB
    QByteArray rows;
    const int w = int(std::min<quint32>(width, 64)), h = int(std::min<quint32>(height, 4));
    for (int y = 0; y < h; ++y)
        rows.append(char(0)).append(QByteArray(3 * w, char(0x80)));
    // qCompress writes a zlib stream after a 4-byte length of its own.
    const QByteArray idat = qCompress(rows).mid(4);
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    appendChunk(png, "IHDR", ihdr);
    appendChunk(png, "IDAT", idat);
    appendChunk(png, "IEND", {});
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write(png);
    return path;
}

QString probe(const QString& path, const QString& stream, const QString& entry)
{
    QByteArray out;
    runProgram("ffprobe",
        {"-v", "error", "-select_streams", stream, "-show_entries", "stream=" + entry, "-of",
            "default=nw=1:nk=1", path},
        &out);
    return QString::fromUtf8(out).trimmed();
}

int probeFrameCount(const QString& path)
{
    QByteArray out;
    runProgram("ffprobe",
        {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries", "stream=nb_read_frames",
            "-of", "default=nw=1:nk=1", path},
        &out);
    return QString::fromUtf8(out).trimmed().toInt();
}

} // namespace tx::test::media
