// Frames that show one clip unchanged are encoded from the decoder's YUV samples: saturated colour
// bars exported through the real builder, compositor and export session come out with every Y, U
// and V sample within one code value of the source (both encoded losslessly, so only the pipeline
// can differ), with the source's colour tags; a clip drawn with an opacity, an effect or a
// transform is still composed in RGB.
#include "export_test_fixture.h"
#include "model/project.h"
#include "platform/media/decode_stats.h"
#include "render/effect_hooks.h"
#include "render/layer_stack_renderer.h"
#include "render/transition_hook.h"

#include <QFile>
#include <functional>

namespace tx {

namespace {

constexpr int kFrames = 30; // one second at 30 frames a second

class ExportYuv : public test::ExportFixture {
protected:
    ExportYuv()
        : ExportFixture(std::make_shared<LayerStackRenderer>(effectHooks(), transitionHook()))
    {
        settings.encoderQuality = 0; // lossless in 8-bit x264
    }

    static void SetUpTestSuite() { media = test::makeTempDir().release(); }
    static void TearDownTestSuite()
    {
        delete media;
        media = nullptr;
    }

    // A lossless yuv420p movie of a lavfi source, with extra output arguments (colour tags).
    static QString source(const QString& name, const QString& lavfi, const QStringList& extra = {})
    {
        const QString path = media->filePath(name);
        if (!QFile::exists(path)) {
            QStringList args {"-f", "lavfi", "-i", lavfi, "-c:v", "libx264", "-preset", "ultrafast", "-qp",
                "0", "-pix_fmt", "yuv420p"};
            args << extra;
            EXPECT_TRUE(test::makeMedia(path, args));
        }
        return path;
    }

    // One clip of the whole movie at the project's size, changed by `edit`.
    static Project oneClip(const QString& path, QSize size, const std::function<void(Clip&)>& edit = {})
    {
        const MediaItem m = mediaItem(path, 1, true, false, {double(size.width()), double(size.height())});
        Project p;
        p.settings.width = size.width();
        p.settings.height = size.height();
        p.settings.fps = 30;
        p.media = {m};
        Clip c = clip(m.id, 0, 1);
        if (edit)
            edit(c);
        p.tracks[2].clips = {c};
        return p;
    }

    // Exports and returns the frames kept in YUV, or -1 when the export failed.
    std::int64_t exportMovie(
        const Project& p, const QString& path, Exporter::Format format = Exporter::Format::h264)
    {
        std::int64_t kept = -1;
        settings.framesKeptInYuv = &kept;
        const auto error = Exporter::exportProject(p, path, format, {}, settings);
        EXPECT_FALSE(error) << qPrintable(error ? error->message : QString());
        return error ? -1 : kept;
    }

    // The movie's frames as the ffmpeg program decodes them to 8-bit 4:2:0 (or `format`), after
    // the filters given.
    static QByteArray planes(
        const QString& path, const char* format = "yuv420p", const QStringList& filters = {})
    {
        QStringList args {"-v", "error", "-i", path};
        args << filters << QStringList {"-f", "rawvideo", "-pix_fmt", QString::fromUtf8(format), "-"};
        QByteArray raw;
        EXPECT_EQ(test::runProgram("ffmpeg", args, &raw), 0);
        return raw;
    }

    // The largest difference between two sample sequences of equal length, and the mean one.
    static std::pair<int, double> difference(const QByteArray& a, const QByteArray& b)
    {
        EXPECT_EQ(a.size(), b.size());
        int worst = 0;
        double sum = 0;
        const qsizetype n = std::min(a.size(), b.size());
        for (qsizetype i = 0; i < n; ++i) {
            const int d = std::abs(int(quint8(a[i])) - int(quint8(b[i])));
            worst = std::max(worst, d);
            sum += d;
        }
        return {worst, n ? sum / double(n) : 0.0};
    }

    // A stream property of the movie's video as ffprobe names it ("color_space", …).
    static QString probe(const QString& path, const char* entry)
    {
        QByteArray out;
        EXPECT_EQ(
            test::runProgram("ffprobe",
                {"-v", "error", "-select_streams", "v:0", "-show_entries",
                    QStringLiteral("stream=%1").arg(QLatin1String(entry)), "-of", "default=nw=1:nk=1", path},
                &out),
            0);
        return QString::fromUtf8(out).trimmed();
    }

    static inline QTemporaryDir* media = nullptr;
};

struct BarsCase {
    const char* name;
    const char* lavfi;
    QSize size;
    QStringList tags; // the source's colour tags
    const char* space; // the movie's, as ffprobe names it
    const char* primaries;
};

TEST_F(ExportYuv, AnUnchangedClipKeepsItsYuvSamplesAndColourTags)
{
    const std::vector<BarsCase> cases {
        // Untagged SD: read and written as BT.601 on both ways.
        {"untagged-sd", "smptehdbars=size=640x360:rate=30:duration=1", {640, 360}, {}, "smpte170m",
            "smpte170m"},
        {"bt709-hd", "smptehdbars=size=1280x720:rate=30:duration=1", {1280, 720},
            {"-colorspace", "bt709", "-color_primaries", "bt709", "-color_trc", "bt709"}, "bt709", "bt709"},
        // An SD picture tagged BT.470 BG keeps its own tags.
        {"bt470bg-sd", "pal75bars=size=720x576:rate=30:duration=1", {720, 576},
            {"-colorspace", "bt470bg", "-color_primaries", "bt470bg", "-color_trc", "smpte170m"}, "bt470bg",
            "bt470bg"},
        // A BT.709 picture below 720 lines is not read as BT.601.
        {"bt709-sd", "rgbtestsrc=size=320x240:rate=30:duration=1", {320, 240},
            {"-colorspace", "bt709", "-color_primaries", "bt709", "-color_trc", "bt709"}, "bt709", "bt709"},
    };
    for (const BarsCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString in = source(QString::fromUtf8(c.name) + ".mp4", QString::fromUtf8(c.lavfi), c.tags);
        const QString out = this->out->filePath(QString::fromUtf8(c.name) + "-out.mp4");
        EXPECT_EQ(exportMovie(oneClip(in, c.size), out), kFrames);

        const QByteArray want = planes(in);
        const QByteArray got = planes(out);
        const qsizetype frameBytes = qsizetype(c.size.width()) * c.size.height() * 3 / 2;
        ASSERT_EQ(want.size(), frameBytes * kFrames);
        ASSERT_EQ(got.size(), want.size());
        EXPECT_LE(difference(want, got).first, 1);
        EXPECT_EQ(probe(out, "color_space"), QLatin1String(c.space));
        EXPECT_EQ(probe(out, "color_primaries"), QLatin1String(c.primaries));
        EXPECT_EQ(probe(out, "color_range"), QLatin1String("tv"));
    }
}

TEST_F(ExportYuv, AClipScaledToTheFrameIsScaledInYuv)
{
    // A 1280×720 picture in a 640×360 project: scaled as the ffmpeg program's bicubic scaler does,
    // from the YUV samples, with no trip through 8-bit RGB.
    const QString in = source("bars-720.mp4", "smptehdbars=size=1280x720:rate=30:duration=1",
        {"-colorspace", "bt709", "-color_primaries", "bt709", "-color_trc", "bt709"});
    const QString out = this->out->filePath("bars-720-in-360.mp4");
    Project p = oneClip(in, {640, 360});
    p.media[0].size = {1280, 720};
    EXPECT_EQ(exportMovie(p, out), kFrames);
    const QByteArray want = planes(in, "yuv420p", {"-vf", "scale=640:360:flags=bicubic+accurate_rnd"});
    const QByteArray got = planes(out);
    ASSERT_EQ(got.size(), qsizetype(640 * 360 * 3 / 2) * kFrames);
    EXPECT_LE(difference(want, got).first, 1);
}

TEST_F(ExportYuv, AChangedClipIsComposedInRgb)
{
    const QString in = source("bars-sd.mp4", "smptehdbars=size=640x360:rate=30:duration=1");
    const struct {
        const char* name;
        std::function<void(Clip&)> edit;
    } cases[] = {
        {"opacity", [](Clip& c) { c.transform.opacity = Keyframed(0.5); }},
        {"effect",
            [](Clip& c) {
                EffectInstance fx;
                fx.engine = QStringLiteral("exposure");
                fx.params.insert(QStringLiteral("ev"), Keyframed(0.5));
                c.effects = {fx};
            }},
        {"scale", [](Clip& c) { c.transform.scale = Keyframed(0.5); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString out = this->out->filePath(QString::fromUtf8(c.name) + ".mp4");
        EXPECT_EQ(exportMovie(oneClip(in, {640, 360}, c.edit), out), 0);
        EXPECT_EQ(planes(out).size(), qsizetype(640) * 360 * 3 / 2 * kFrames);
    }
}

// A frame encoded from the decoder's YUV picture is never converted to BGRA on the way, nor is one
// whose colours a look (here an opacity over the background) changes, which reads the samples; a
// picture the frame resamples is, once.
TEST_F(ExportYuv, AnUnchangedClipIsNeverConvertedToBgra)
{
    const QString in = source("bars-sd.mp4", "smptehdbars=size=640x360:rate=30:duration=1");
    const struct {
        const char* name;
        std::function<void(Clip&)> edit;
        std::int64_t kept;
        std::uint64_t converted;
    } cases[] = {
        {"unchanged", {}, kFrames, 0},
        {"opacity", [](Clip& c) { c.transform.opacity = Keyframed(0.5); }, 0, 0},
        {"scale", [](Clip& c) { c.transform.scale = Keyframed(0.5); }, 0, kFrames},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::uint64_t before = DecodeStats::bgraConversions();
        EXPECT_EQ(exportMovie(oneClip(in, {640, 360}, c.edit), this->out->filePath("counted.mp4")), c.kept);
        EXPECT_EQ(DecodeStats::bgraConversions() - before, c.converted);
    }
}

// Sources that disagree on their matrix leave the movie at its size's standard: the clip in that
// matrix keeps its samples, the other one is converted through RGB.
TEST_F(ExportYuv, AClipInAnotherMatrixIsComposedInRgb)
{
    const QString bt709 = source("bt709-hd.mp4", "smptehdbars=size=1280x720:rate=30:duration=1",
        {"-colorspace", "bt709", "-color_primaries", "bt709", "-color_trc", "bt709"});
    const QString bt601 = source("bt601-hd.mp4", "smptehdbars=size=1280x720:rate=30:duration=1",
        {"-colorspace", "smpte170m", "-color_primaries", "smpte170m", "-color_trc", "smpte170m"});
    Project p = oneClip(bt709, {1280, 720});
    const MediaItem other = mediaItem(bt601, 1, true, false, {1280, 720});
    p.media.append(other);
    p.tracks[2].clips.append(clip(other.id, 1, 1));
    const QString out = this->out->filePath("mixed.mp4");
    EXPECT_EQ(exportMovie(p, out), kFrames);
    EXPECT_EQ(probe(out, "color_space"), QLatin1String("bt709"));
}

// Encoders of another pixel format (ProRes 4:2:2 and 4:4:4 with alpha) and a full-range source
// take the decoded samples converted in YUV space: close to the source, opaque, limited range.
TEST_F(ExportYuv, OtherFormatsAndRangesAreConvertedInYuv)
{
    const QString limited = source("bars-sd.mp4", "smptehdbars=size=640x360:rate=30:duration=1");
    const QString full = source("bars-full.mp4", "smptehdbars=size=640x360:rate=30:duration=1",
        {"-color_range", "pc", "-pix_fmt", "yuvj420p"});
    const struct {
        const char* name;
        QString in;
        Exporter::Format format;
        QStringList sourceFilters; // how the ffmpeg program makes the expected picture
        const char* compared; // the pixel format both are compared in
        int tolerance; // ProRes is not lossless
    } cases[] = {
        {"prores422", limited, Exporter::Format::prores, {}, "yuv444p", 3},
        {"prores4444", limited, Exporter::Format::prores4444, {}, "yuv444p", 3},
        {"full-range", full, Exporter::Format::h264, {"-vf", "scale=in_range=pc:out_range=tv"}, "yuv420p", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString out = this->out->filePath(QString::fromUtf8(c.name) + ".mov");
        EXPECT_EQ(exportMovie(oneClip(c.in, {640, 360}), out, c.format), kFrames);
        const auto [worst, mean]
            = difference(planes(c.in, c.compared, c.sourceFilters), planes(out, c.compared));
        EXPECT_LE(worst, c.tolerance);
        EXPECT_LT(mean, 0.05);
        EXPECT_EQ(probe(out, "color_range"), QLatin1String("tv"));
    }
    // ProRes 4444 stores alpha: a picture without one is opaque.
    const QByteArray rgba = planes(this->out->filePath("prores4444.mov"), "rgba");
    ASSERT_FALSE(rgba.isEmpty());
    for (qsizetype i = 3; i < rgba.size(); i += 4)
        ASSERT_EQ(quint8(rgba[i]), 255) << "pixel " << i / 4;
}

// Two one-second clips of 2 s sources, the second dissolving in over its whole length: the
// outgoing clip is drawn past its end under the dissolve.
class ExportYuvDissolve : public ExportYuv {
protected:
    Project dissolve(const QString& a, const QString& b, const QString& engine,
        const std::function<void(Clip&)>& editIncoming = {})
    {
        const MediaItem ma = mediaItem(a, 2, true, false, {320, 180});
        const MediaItem mb = mediaItem(b, 2, true, false, {320, 180});
        Project p;
        p.settings.width = 320;
        p.settings.height = 180;
        p.settings.fps = 30;
        p.media = {ma, mb};
        Clip incoming = clip(mb.id, 1, 1);
        incoming.transitionIn = TransitionInstance {QStringLiteral("t.test"), engine, 1, {}};
        if (editIncoming)
            editIncoming(incoming);
        p.tracks[2].clips = {clip(ma.id, 0, 1), incoming};
        return p;
    }
};

// A cross dissolve between two untouched clips is mixed from their YUV samples with the weight
// the RGB path uses (the elapsed share of the transition at each frame), sample by sample.
TEST_F(ExportYuvDissolve, APlainDissolveIsMixedFromTheDecodedPlanes)
{
    const QString a = source("dissolve-a.mp4", "smptehdbars=size=320x180:rate=30:duration=2");
    const QString b = source("dissolve-b.mp4", "rgbtestsrc=size=320x180:rate=30:duration=2");
    const QString out = this->out->filePath("dissolve.mp4");
    EXPECT_EQ(exportMovie(dissolve(a, b, QStringLiteral("dissolve")), out), 2 * kFrames);

    constexpr qsizetype kFrameBytes = 320 * 180 * 3 / 2;
    const QByteArray pa = planes(a), pb = planes(b), got = planes(out);
    ASSERT_EQ(pa.size(), 2 * kFrames * kFrameBytes);
    ASSERT_EQ(pb.size(), pa.size());
    ASSERT_EQ(got.size(), pa.size());
    QByteArray want = pa.left(kFrames * kFrameBytes);
    for (int k = 0; k < kFrames; ++k) {
        const double w = double(k) / kFrames;
        const char* sa = pa.constData() + (kFrames + k) * kFrameBytes;
        const char* sb = pb.constData() + k * kFrameBytes;
        for (qsizetype i = 0; i < kFrameBytes; ++i)
            want.append(char(std::lround(quint8(sa[i]) * (1 - w) + quint8(sb[i]) * w)));
    }
    // Every frame mixes, away from its ends: the midpoint is far from either source.
    const qsizetype mid = (kFrames + kFrames / 2) * kFrameBytes;
    EXPECT_GT(difference(pa.mid(mid, kFrameBytes), got.mid(mid, kFrameBytes)).second, 10);
    EXPECT_GT(
        difference(pb.mid(kFrames / 2 * kFrameBytes, kFrameBytes), got.mid(mid, kFrameBytes)).second, 10);
    EXPECT_LE(difference(want, got).first, 1);
}

// The mastering encoder's 10-bit 4:2:2 takes the dissolve mixed from both pictures converted to
// it; compared in 4:4:4, to which the ffmpeg program brings the sources and the movie alike.
TEST_F(ExportYuvDissolve, ADissolveForProResIsMixedIn10Bits)
{
    const QString a = source("dissolve-a.mp4", "smptehdbars=size=320x180:rate=30:duration=2");
    const QString b = source("dissolve-b.mp4", "rgbtestsrc=size=320x180:rate=30:duration=2");
    const QString out = this->out->filePath("dissolve.mov");
    EXPECT_EQ(
        exportMovie(dissolve(a, b, QStringLiteral("dissolve")), out, Exporter::Format::prores), 2 * kFrames);

    constexpr qsizetype kFrameBytes = 320 * 180 * 3;
    const QByteArray pa = planes(a, "yuv444p"), pb = planes(b, "yuv444p"), got = planes(out, "yuv444p");
    ASSERT_EQ(got.size(), 2 * kFrames * kFrameBytes);
    for (const int k : {10, 20}) {
        SCOPED_TRACE(k);
        const double w = double(k) / kFrames;
        QByteArray want(kFrameBytes, 0);
        for (qsizetype i = 0; i < kFrameBytes; ++i)
            want[i] = char(std::lround(
                quint8(pa[(kFrames + k) * kFrameBytes + i]) * (1 - w) + quint8(pb[k * kFrameBytes + i]) * w));
        const auto [worst, mean] = difference(want, got.mid((kFrames + k) * kFrameBytes, kFrameBytes));
        // ProRes is not lossless, and the mixed pictures are busier than either source.
        EXPECT_LE(worst, 6);
        EXPECT_LT(mean, 0.5);
    }
}

// Anything but a plain dissolve of two untouched clips is composed in RGB: another transition,
// or a dissolve into a clip drawn with an opacity. The frames before the transition keep their
// samples.
TEST_F(ExportYuvDissolve, OtherTransitionsAreComposedInRgb)
{
    const QString a = source("dissolve-a.mp4", "smptehdbars=size=320x180:rate=30:duration=2");
    const QString b = source("dissolve-b.mp4", "rgbtestsrc=size=320x180:rate=30:duration=2");
    const struct {
        const char* name;
        const char* engine;
        std::function<void(Clip&)> edit;
        std::int64_t kept;
    } cases[] = {
        {"wipe", "wipe", {}, kFrames},
        {"translucent", "dissolve", [](Clip& c) { c.transform.opacity = Keyframed(0.5); }, kFrames},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString out = this->out->filePath(QString::fromUtf8(c.name) + ".mp4");
        EXPECT_EQ(exportMovie(dissolve(a, b, QString::fromUtf8(c.engine), c.edit), out), c.kept);
        EXPECT_EQ(planes(out).size(), qsizetype(320) * 180 * 3 / 2 * 2 * kFrames);
    }
}

// A picture in picture: an untouched clip over the whole frame, another one above it scaled to a
// quarter of the frame and placed on even pixels.
class ExportYuvInset : public ExportYuv {
protected:
    static constexpr QRect kRect {140, 70, 160, 90}; // frame pixels, origin top left

    // `inset` (of `insetSize`) drawn into kRect over `base`, then changed by `edit`.
    Project pictureInPicture(const QString& base, const QString& inset, QSize insetSize,
        const std::function<void(Clip&)>& edit = {})
    {
        Project p = oneClip(base, {320, 180});
        const MediaItem m
            = mediaItem(inset, 1, true, false, {double(insetSize.width()), double(insetSize.height())});
        p.media.append(m);
        Clip c = clip(m.id, 0, 1);
        // Fitted to the frame, then halved about its centre and moved (pixels, y up).
        c.transform.scale = Keyframed(0.5);
        c.transform.x = Keyframed(kRect.x() - 80);
        c.transform.y = Keyframed(180 - kRect.bottom() - 1 - 45);
        if (edit)
            edit(c);
        p.tracks[1].clips = {c};
        return p;
    }
};

// The inset's samples (scaled in YUV where its size differs) are copied into the base's planes,
// as the ffmpeg program's overlay places a 4:2:0 picture on even pixels.
TEST_F(ExportYuvInset, AnUntouchedInsetIsPlacedInTheBasePlanes)
{
    const QString base = source("inset-base.mp4", "smptehdbars=size=320x180:rate=30:duration=1");
    const struct {
        const char* name;
        QString inset;
        QSize size;
        const char* scale; // how the ffmpeg program brings the inset to kRect's size
    } cases[] = {
        {"same size", source("inset-small.mp4", "rgbtestsrc=size=160x90:rate=30:duration=1"), {160, 90},
            "null"},
        {"scaled", source("inset-large.mp4", "rgbtestsrc=size=320x180:rate=30:duration=1"), {320, 180},
            "scale=160:90:flags=bicubic+accurate_rnd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString out = this->out->filePath(QString::fromUtf8(c.name) + "-pip.mp4");
        EXPECT_EQ(exportMovie(pictureInPicture(base, c.inset, c.size), out), kFrames);
        QByteArray want;
        EXPECT_EQ(test::runProgram("ffmpeg",
                      {"-v", "error", "-i", base, "-i", c.inset, "-filter_complex",
                          QStringLiteral("[1]%1[s];[0][s]overlay=%2:%3")
                              .arg(QString::fromUtf8(c.scale))
                              .arg(kRect.x())
                              .arg(kRect.y()),
                          "-f", "rawvideo", "-pix_fmt", "yuv420p", "-"},
                      &want),
            0);
        const QByteArray got = planes(out);
        ASSERT_EQ(want.size(), qsizetype(320 * 180 * 3 / 2) * kFrames);
        ASSERT_EQ(got.size(), want.size());
        EXPECT_LE(difference(want, got).first, 1);
    }
}

// A dissolve the encoder cannot mix (its clips disagree on their matrix, so one is converted
// through RGB) is drawn in RGB by whoever reads its pixels: the frames still show the dissolve.
TEST_F(ExportYuvDissolve, ADissolveTheEncoderCannotMixIsDrawnInRgb)
{
    const QString bt709 = source("dissolve-709.mp4", "smptehdbars=size=320x180:rate=30:duration=2",
        {"-colorspace", "bt709", "-color_primaries", "bt709", "-color_trc", "bt709"});
    const QString plain = source("dissolve-b.mp4", "rgbtestsrc=size=320x180:rate=30:duration=2");
    const QString out = this->out->filePath("dissolve-matrices.mp4");
    // The movie takes the tagged clip's matrix: that clip's frames keep their samples (to the
    // dissolve's first frame, which shows it whole), the untagged one, read as BT.601, can't.
    EXPECT_EQ(exportMovie(dissolve(bt709, plain, QStringLiteral("dissolve")), out), kFrames + 1);

    // Against the sources as the ffmpeg program reads them to RGB and mixes them there.
    const auto rgb = [](const QString& path, const char* matrix) {
        return planes(path, "rgb24", {"-vf", QStringLiteral("scale=in_color_matrix=%1").arg(matrix)});
    };
    const QByteArray a = rgb(bt709, "bt709"), b = rgb(plain, "bt601"), got = rgb(out, "bt709");
    constexpr qsizetype kFrameBytes = 320 * 180 * 3;
    ASSERT_EQ(got.size(), 2 * kFrames * kFrameBytes);
    for (const int k : {5, 15, 25}) {
        SCOPED_TRACE(k);
        const double w = double(k) / kFrames;
        QByteArray want(kFrameBytes, 0);
        for (qsizetype i = 0; i < kFrameBytes; ++i)
            want[i] = char(std::lround(
                quint8(a[(kFrames + k) * kFrameBytes + i]) * (1 - w) + quint8(b[k * kFrameBytes + i]) * w));
        EXPECT_LT(difference(want, got.mid((kFrames + k) * kFrameBytes, kFrameBytes)).second, 3);
    }
}

// An inset in the other matrix (an untagged SD clip, read as BT.601, in a BT.709 movie) has its
// samples mapped to the movie's matrix in YUV: the colours it shows stay its own.
TEST_F(ExportYuvInset, AnInsetInTheOtherMatrixIsMappedInYuv)
{
    const QString base = source("inset-base-709.mp4", "smptehdbars=size=320x180:rate=30:duration=1",
        {"-colorspace", "bt709", "-color_primaries", "bt709", "-color_trc", "bt709"});
    const QString inset = source("inset-small.mp4", "rgbtestsrc=size=160x90:rate=30:duration=1");
    const QString out = this->out->filePath("matrix-pip.mp4");
    EXPECT_EQ(exportMovie(pictureInPicture(base, inset, {160, 90}), out), kFrames);
    // The ffmpeg program's reference goes through float RGB, where nothing is clipped.
    QByteArray want;
    EXPECT_EQ(
        test::runProgram("ffmpeg",
            {"-v", "error", "-i", base, "-i", inset, "-filter_complex",
                QStringLiteral("[1]scale=in_color_matrix=bt601,format=gbrpf32le,"
                               "scale=out_color_matrix=bt709:flags=bicubic+accurate_rnd,format=yuv420p[s];"
                               "[0][s]overlay=%1:%2")
                    .arg(kRect.x())
                    .arg(kRect.y()),
                "-f", "rawvideo", "-pix_fmt", "yuv420p", "-"},
            &want),
        0);
    const QByteArray got = planes(out);
    ASSERT_EQ(got.size(), want.size());
    // Over the whole frame (the inset is a quarter of it); the two differ only where the
    // reference resamples chroma across the bars' hard edges.
    const double mapped = difference(want, got).second;
    EXPECT_LT(mapped, 0.3);
    // The samples as they were, unmapped, are plainly further off.
    QByteArray unmapped;
    EXPECT_EQ(test::runProgram("ffmpeg",
                  {"-v", "error", "-i", base, "-i", inset, "-filter_complex",
                      QStringLiteral("[0][1]overlay=%1:%2").arg(kRect.x()).arg(kRect.y()), "-f", "rawvideo",
                      "-pix_fmt", "yuv420p", "-"},
                  &unmapped),
        0);
    EXPECT_GT(difference(want, unmapped).second, 5 * mapped);
}

// An inset on odd pixels, or one drawn with an opacity, is composed in RGB.
TEST_F(ExportYuvInset, OtherInsetsAreComposedInRgb)
{
    const QString base = source("inset-base.mp4", "smptehdbars=size=320x180:rate=30:duration=1");
    const QString inset = source("inset-small.mp4", "rgbtestsrc=size=160x90:rate=30:duration=1");
    const struct {
        const char* name;
        std::function<void(Clip&)> edit;
    } cases[] = {
        {"odd", [](Clip& c) { c.transform.x = Keyframed(c.transform.x.at(0) + 1); }},
        {"translucent", [](Clip& c) { c.transform.opacity = Keyframed(0.5); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString out = this->out->filePath(QString::fromUtf8(c.name) + "-pip.mp4");
        EXPECT_EQ(exportMovie(pictureInPicture(base, inset, {160, 90}, c.edit), out), 0);
        EXPECT_EQ(planes(out).size(), qsizetype(320) * 180 * 3 / 2 * kFrames);
    }
}

} // namespace

} // namespace tx
