#include "media_fixtures.h"

#include "support/test_support.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <memory>
#include <mutex>

namespace tx::test::media {

namespace {
std::unique_ptr<QTemporaryDir>& dir()
{
    static std::unique_ptr<QTemporaryDir> d = makeTempDir();
    return d;
}

QString made(const QString& name, const QStringList& args)
{
    static std::mutex m;
    std::lock_guard lock(m);
    const QString path = fixtureDir() + "/" + name;
    if (!QFileInfo::exists(path))
        makeMedia(path, args);
    return path;
}
} // namespace

QString fixtureDir()
{
    return dir()->path();
}

QString clipAV()
{
    return made("av.mp4",
        {"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=30:duration=2", "-f", "lavfi", "-i",
            "sine=frequency=440:sample_rate=48000:duration=2", "-ac", "2", "-c:v", "libx264", "-preset",
            "veryfast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest"});
}

QString clipRotated()
{
    // The rotation tag is written only when the stream is copied, hence two steps.
    const QString plain = made("plain.mov",
        {"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=30:duration=1", "-c:v", "libx264", "-preset",
            "veryfast", "-pix_fmt", "yuv420p"});
    return made("rot.mov", {"-i", plain, "-c", "copy", "-metadata:s:v:0", "rotate=90"});
}

QString toneWav()
{
    return made("tone.wav",
        {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=3", "-ac", "2", "-c:a",
            "pcm_s16le"});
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
