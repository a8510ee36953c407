// An export's sound is a function of the project alone, like its pictures: two plain movie clips
// with their sound (a beeping tone in AAC, so that every beep is an attack), the second from later
// in the same file, exported twice in one process and once in a process of its own give the same
// bytes, with the sound in AAC and with it as plain samples.
#include "export_test_fixture.h"

#include "render/basic_frame_renderer.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QProcess>

namespace tx {

namespace {

// The child run: where it writes its export, the movie it reads and the format.
constexpr const char* kSoundOut = "TX_SOUND_EXPORT_OUT";
constexpr const char* kSoundMedia = "TX_SOUND_EXPORT_MEDIA";
constexpr const char* kSoundFormat = "TX_SOUND_EXPORT_FORMAT";

class ExportSoundDeterminism : public test::ExportFixture {
protected:
    ExportSoundDeterminism()
        : ExportFixture(std::make_shared<BasicFrameRenderer>())
    {
    }

    // 320 × 240 @30: the movie from 0.2 s for 1.4 s, then from 1.9 s to its end, cut together.
    static Project twoClips(const QString& moviePath)
    {
        const MediaItem movie = mediaItem(moviePath, 3, true, true, {320, 240});
        Project p;
        p.settings.width = 320;
        p.settings.height = 240;
        p.settings.fps = 30;
        p.media = {movie};
        Clip a = clip(movie.id, 0, 1.4);
        a.inPoint = 0.2;
        Clip b = clip(movie.id, 1.4, 1.1);
        b.inPoint = 1.9;
        p.tracks[2].clips = {a, b};
        return p;
    }

    std::optional<MediaError> run(const Project& p, const QString& path, Exporter::Format format)
    {
        return Exporter::exportProject(
            p, path, format, [](double) {}, settings);
    }

    static QByteArray digest(const QString& path)
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex();
    }
};

struct SoundFormatCase {
    const char* name;
    Exporter::Format format;
    const char* suffix;
};

class ExportSoundFormats : public ExportSoundDeterminism,
                           public ::testing::WithParamInterface<SoundFormatCase> { };

TEST_P(ExportSoundFormats, TheSameBytesTwiceInAProcessAndOnceInAFreshOne)
{
    const SoundFormatCase& k = GetParam();
    const QString movie = out->filePath("source.mp4");
    ASSERT_TRUE(test::makeMedia(movie,
        {"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=30:duration=3", "-f", "lavfi", "-i",
            "sine=frequency=660:beep_factor=6:sample_rate=44100:duration=3", "-ac", "2", "-c:v", "libx264",
            "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest"}));
    const Project project = twoClips(movie);

    const QString first = out->filePath(QStringLiteral("first.") + k.suffix);
    const QString second = out->filePath(QStringLiteral("second.") + k.suffix);
    ASSERT_FALSE(run(project, first, k.format));
    ASSERT_FALSE(run(project, second, k.format));
    ASSERT_FALSE(digest(first).isEmpty());
    EXPECT_EQ(digest(second), digest(first));

    // Once in a process of its own: this program running only the export below.
    const QString fresh = out->filePath(QStringLiteral("fresh.") + k.suffix);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
    env.remove(QStringLiteral("GTEST_SHARD_INDEX"));
    env.insert(QString::fromUtf8(kSoundOut), fresh);
    env.insert(QString::fromUtf8(kSoundMedia), movie);
    env.insert(QString::fromUtf8(kSoundFormat), QString::number(int(k.format)));
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(),
        {QStringLiteral("--gtest_filter=ExportSoundDeterminism.AnExportInAProcessOfItsOwn")});
    ASSERT_TRUE(child.waitForFinished(300000));
    ASSERT_EQ(child.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(child.exitCode(), 0);
    EXPECT_EQ(digest(fresh), digest(first));
}

INSTANTIATE_TEST_SUITE_P(Formats, ExportSoundFormats,
    ::testing::Values(SoundFormatCase {"Movie", Exporter::Format::h264, "mp4"},
        SoundFormatCase {"PlainSamples", Exporter::Format::prores, "mov"}),
    [](const auto& info) { return std::string(info.param.name); });

// Run by the test above in a process of its own; skipped otherwise.
TEST_F(ExportSoundDeterminism, AnExportInAProcessOfItsOwn)
{
    const QByteArray path = qgetenv(kSoundOut), movie = qgetenv(kSoundMedia);
    if (path.isEmpty() || movie.isEmpty())
        GTEST_SKIP() << "run by ExportSoundFormats";
    const auto format = Exporter::Format(qEnvironmentVariableIntValue(kSoundFormat));
    ASSERT_FALSE(run(twoClips(QString::fromUtf8(movie)), QString::fromUtf8(path), format));
}

} // namespace

} // namespace tx
