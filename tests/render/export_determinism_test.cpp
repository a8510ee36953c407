// An export is a function of the project alone: the same project exported twice in one process (the
// second time with every cache warm from the first) and once in a process of its own gives the same
// bytes. The project dresses its two clips in colour looks long enough for a colour table, over a
// picture large enough for one: a look the same on every frame, and one whose amount moves every
// frame (a table baked on each), the second clip dissolving in from the first.
#include "export_test_fixture.h"

#include "platform/image/colour_table.h"
#include "render/effect_hooks.h"
#include "render/layer_stack_renderer.h"
#include "render/transition_hook.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QProcess>

namespace tx {

namespace {

// The child run: where it writes its export, and the movie it reads.
constexpr const char* kFreshOut = "TX_FRESH_EXPORT_OUT";
constexpr const char* kFreshMedia = "TX_FRESH_EXPORT_MEDIA";

class ExportDeterminism : public test::ExportFixture {
protected:
    ExportDeterminism()
        : ExportFixture(std::make_shared<LayerStackRenderer>(effectHooks(), transitionHook()))
    {
    }

    static EffectInstance effect(const char* engine, QMap<QString, Keyframed> params)
    {
        EffectInstance e;
        e.engine = QString::fromUtf8(engine);
        e.params = std::move(params);
        return e;
    }

    // 640 × 480 @30: 0–1.5 s under a look that stays, then 1.5–3 s under one whose saturation
    // moves, dissolving in from the first over half a second; each look eight colour effects.
    static Project graded(const QString& moviePath)
    {
        const MediaItem movie = mediaItem(moviePath, 3, true, false, {640, 480});
        Project p;
        p.settings.width = 640;
        p.settings.height = 480;
        p.settings.fps = 30;
        p.media = {movie};
        Clip a = clip(movie.id, 0, 1.5);
        a.effects = {effect("basic", {{"b", Keyframed(0.02)}}), effect("temp", {{"k", Keyframed(6000)}}),
            effect("fade", {}), effect("lgg", {{"gain", Keyframed(0.9)}}),
            effect("curve", {{"amt", Keyframed(0.05)}}), effect("exposure", {{"ev", Keyframed(0.1)}}),
            effect("hue", {{"deg", Keyframed(5)}}), effect("basic", {{"s", Keyframed(1.05)}})};
        Clip b = clip(movie.id, 1.5, 1.5);
        b.inPoint = 1;
        Keyframed saturation(1.0);
        saturation.keys = {{0, 1.0}, {1.5, 1.3}};
        b.effects = {effect("basic", {{"s", saturation}}), effect("hue", {{"deg", Keyframed(10)}}),
            effect("fade", {}), effect("temp", {{"k", Keyframed(5000)}}),
            effect("curve", {{"amt", Keyframed(0.05)}}), effect("exposure", {{"ev", Keyframed(0.1)}}),
            effect("basic", {{"b", Keyframed(0.01)}}), effect("temp", {{"k", Keyframed(6300)}})};
        b.transitionIn
            = TransitionInstance {QStringLiteral("t.cross-dissolve"), QStringLiteral("dissolve"), 0.5, {}};
        p.tracks[2].clips = {a, b};
        return p;
    }

    std::optional<MediaError> run(const Project& p, const QString& path)
    {
        return Exporter::exportProject(
            p, path, Exporter::Format::h264, [](double) {}, settings);
    }

    static std::string digest(const QString& path)
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex().toStdString();
    }
};

TEST_F(ExportDeterminism, TheSameBytesInAFreshAndAWarmProcess)
{
    const QString movie = out->filePath("source.mp4");
    ASSERT_TRUE(test::makeMedia(movie,
        {"-f", "lavfi", "-i", "testsrc2=size=640x480:rate=30:duration=3", "-c:v", "libx264", "-preset",
            "ultrafast", "-pix_fmt", "yuv420p"}));
    const Project project = graded(movie);

    // Twice in this process: from no colour table kept, then with every cache warm.
    ColourTableShelf::shared().clear();
    const QString first = out->filePath("first.mp4"), second = out->filePath("second.mp4");
    ASSERT_FALSE(run(project, first));
    ASSERT_GT(ColourTableShelf::shared().size(), 1u); // the looks were read through tables
    ASSERT_FALSE(run(project, second));
    EXPECT_EQ(digest(second), digest(first));

    // Once in a process of its own: this program running only the export below.
    const QString fresh = out->filePath("fresh.mp4");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
    env.remove(QStringLiteral("GTEST_SHARD_INDEX"));
    env.insert(QString::fromUtf8(kFreshOut), fresh);
    env.insert(QString::fromUtf8(kFreshMedia), movie);
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(),
        {QStringLiteral("--gtest_filter=ExportDeterminism.AnExportInAProcessOfItsOwn")});
    ASSERT_TRUE(child.waitForFinished(300000));
    ASSERT_EQ(child.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(child.exitCode(), 0);
    ASSERT_TRUE(QFile::exists(fresh));
    EXPECT_EQ(digest(fresh), digest(first));
}

// Run by the test above in a process of its own; skipped otherwise.
TEST_F(ExportDeterminism, AnExportInAProcessOfItsOwn)
{
    const QByteArray path = qgetenv(kFreshOut), movie = qgetenv(kFreshMedia);
    if (path.isEmpty() || movie.isEmpty())
        GTEST_SKIP() << "run by TheSameBytesInAFreshAndAWarmProcess";
    ASSERT_FALSE(run(graded(QString::fromUtf8(movie)), QString::fromUtf8(path)));
}

} // namespace

} // namespace tx
