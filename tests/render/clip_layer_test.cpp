/*
 * Checks how one clip of a project is drawn into a frame at a given time, by rendering the layer
 * to an image and reading single pixels. Stills are loaded from disk, while video frames come from
 * a callback that the test controls, so no video is decoded. A layer object keeps state between
 * calls, namely loaded stills and each clip's last frame, and several tests depend on drawing
 * twice with the same object. Others swap in their own effect hook, compare a mask with a plain
 * reference drawing, or ask where an unaltered source frame lands.
 */
#include "render/clip_layer.h"

#include "model/project.h"
#include "platform/image/filter.h"
#include "platform/image/image_renderer.h"

#include <QImage>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace tx {

namespace {

// Small and 16:9, so that the edges the tests expect fall on whole pixels.
constexpr QSize kFrame(32, 18);

// A colour image has no bounds of its own, so it is cropped to a w x h rectangle at the origin.
Image solidPicture(double r, double g, double b, int w, int h)
{
    return Image::color(ImageColor {r, g, b, 1}).cropped({0, 0, double(w), double(h)});
}

// A missing layer is drawn as an empty image and gives transparent pixels. Tests that must tell
// "nothing" from "transparent" check has_value() instead.
QImage draw(const std::optional<Image>& layer, QSize size = kFrame)
{
    return ImageRenderer().renderToQImage(layer ? *layer : Image(), {0, 0, size.width(), size.height()});
}

// A project with one video clip on the top track whose media item is a video file.
struct VideoFixture {
    Project project;
    // The project holds a copy with the same id. Tests edit this clip and pass it in, which leaves
    // the one in the project as it was.
    Clip clip;
    // What the source hands out next; an empty value stands for a frame that has not arrived in
    // time.
    std::optional<Image> frame = solidPicture(1, 0, 0, 32, 18);

    VideoFixture()
    {
        MediaItem item;
        // The path only marks the item as a video file; the pixels come from source().
        item.url = QUrl::fromLocalFile(QStringLiteral("/nonexistent/clip.mp4"));
        project.media = {item};
        clip.mediaID = item.id;
        // The clip covers 2 to 7 on the timeline, so timeline 3 is 1 s into it.
        clip.start = 2;
        clip.duration = 5;
        project.tracks[0].clips = {clip};
    }
    // The callback holds a pointer to the fixture and reads the frame when it is called. Tests can
    // therefore change or clear the frame between two draws, but the fixture must outlive the
    // callback. The last value says that the frame is opaque.
    FrameRenderer::Source source()
    {
        return [this](const QUuid&) -> std::optional<FrameRenderer::SourceFrame> {
            if (!frame)
                return std::nullopt;
            return FrameRenderer::SourceFrame {*frame, {32, 18}, true};
        };
    }
};

TEST(ClipLayerTest, AFourByThreeStillIsPillarboxedWithTransparentBars)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("still.png"));
    QImage still(8, 6, QImage::Format_ARGB32);
    still.fill(QColor(0, 0, 255));
    ASSERT_TRUE(still.save(path));

    Project p;
    MediaItem item;
    item.url = QUrl::fromLocalFile(path);
    item.isImage = true;
    p.media = {item};
    Clip c;
    c.mediaID = item.id;
    c.duration = 5;
    ClipLayer layers;
    // A still needs no video source, so an empty callback is passed.
    const QImage frame = draw(layers.processed(c, 1, p, QSize(32, 18), {}));
    // 4:3 at 18 px high is 24 px wide: bars of 4 px on each side.
    EXPECT_EQ(qAlpha(frame.pixel(3, 9)), 0);
    EXPECT_EQ(frame.pixel(4, 9), 0xFF0000FFu);
    EXPECT_EQ(frame.pixel(27, 9), 0xFF0000FFu);
    EXPECT_EQ(qAlpha(frame.pixel(28, 9)), 0);
    EXPECT_EQ(layers.stills().cachedCount(), 1u);

    // A still passes source time 0 to its effects; a missing file yields nothing.
    EXPECT_EQ(ClipLayer::effectSourceTime(c, p, 3), 0);
    // The first picture is still cached, but under another file, so it must not be drawn in place
    // of the missing one.
    p.media[0].url = QUrl::fromLocalFile(dir.filePath(QStringLiteral("gone.png")));
    EXPECT_FALSE(layers.processed(c, 1, p, kFrame, {}).has_value());
}

// 3 s into the clip at speed 2 is 6 s of source, and the in-point adds 10, which makes 16. The
// clip has no media item here, so it is treated as video and not as a still.
TEST(ClipLayerTest, VideoSourceTimeFollowsSpeedAndInPoint)
{
    Project p;
    Clip c;
    c.speed = 2;
    c.inPoint = 10;
    EXPECT_DOUBLE_EQ(ClipLayer::effectSourceTime(c, p, 3), 16);
}

// local is the time since the clip's start, and factor the share of full alpha expected then.
struct OpacityCase {
    const char* name;
    double opacity;
    std::optional<double> fadeIn, fadeOut;
    double local;
    double factor;
};

class ClipLayerOpacityTest : public testing::TestWithParam<OpacityCase> { };

// The source is opaque, so the alpha read back is the opacity times the fades. The tolerance of
// 0.6 leaves room for rounding to 8 bits.
TEST_P(ClipLayerOpacityTest, ScalesTheLayersAlpha)
{
    const OpacityCase& k = GetParam();
    VideoFixture f;
    f.clip.transform.opacity = Keyframed(k.opacity);
    f.clip.fadeIn = k.fadeIn;
    f.clip.fadeOut = k.fadeOut;
    ClipLayer layers;
    const QImage frame
        = draw(layers.processed(f.clip, f.clip.start + k.local, f.project, kFrame, f.source()));
    EXPECT_NEAR(qAlpha(frame.pixel(16, 9)), 255 * k.factor, 0.6);
}

INSTANTIATE_TEST_SUITE_P(Cases, ClipLayerOpacityTest,
    testing::Values(OpacityCase {"fadeInQuarter", 1, 1.0, std::nullopt, 0.25, 0.25},
        OpacityCase {"fadeInDone", 1, 1.0, std::nullopt, 1.0, 1},
        // The fade out ends at the start of the clip's last frame (at 30 a second), which is black.
        OpacityCase {"fadeOutHalf", 1, std::nullopt, 1.0, 4.5, (0.5 - 1.0 / 30) / (1 - 1.0 / 30)},
        OpacityCase {"fadeOutLastFrame", 1, std::nullopt, 1.0, 5 - 1.0 / 30, 0},
        OpacityCase {
            "fadeOutOneFrameBefore", 1, std::nullopt, 1.0, 5 - 2.0 / 30, (1.0 / 30) / (1 - 1.0 / 30)},
        OpacityCase {"fadeOfOneFrame", 1, std::nullopt, 1.0 / 30, 5 - 1.0 / 30, 0},
        OpacityCase {"fadeOfOneFrameBefore", 1, std::nullopt, 1.0 / 30, 5 - 2.0 / 30, 1},
        OpacityCase {"almostOpaque", 0.9995, std::nullopt, std::nullopt, 1, 1},
        OpacityCase {"negative", -0.3, std::nullopt, std::nullopt, 1, 0},
        OpacityCase {"halfWithFadeIn", 0.5, 2.0, std::nullopt, 1, 0.25}),
    [](const testing::TestParamInfo<OpacityCase>& info) { return std::string(info.param.name); });

// The source stops delivering after the first draw, so later pictures can come only from the frame
// the layer has kept.
TEST(ClipLayerTest, AVideoClipKeepsItsLastFrameOnlyWhileItIsInTheProject)
{
    VideoFixture f;
    ClipLayer layers;
    EXPECT_EQ(draw(layers.processed(f.clip, 3, f.project, kFrame, f.source())).pixel(5, 5), 0xFFFF0000u);
    f.frame.reset(); // late frame: the last one is drawn
    EXPECT_EQ(draw(layers.processed(f.clip, 3.1, f.project, kFrame, f.source())).pixel(5, 5), 0xFFFF0000u);
    EXPECT_EQ(layers.lastFrameCount(), 1u);

    // A new project value without the clip drops its frame.
    const auto next = std::make_unique<Project>(f.project);
    next->tracks[0].clips.clear();
    Clip other = f.clip;
    other.id = QUuid::createUuid();
    // Old frames are dropped while drawing, so another clip is drawn with the new project to set
    // this off. That clip has no frame to offer, and the count falls to zero.
    layers.processed(other, 3, *next, kFrame, f.source());
    EXPECT_EQ(layers.lastFrameCount(), 0u);
    EXPECT_FALSE(layers.processed(f.clip, 3, *next, kFrame, f.source()).has_value());

    // Missing media yields nothing, cached frame or not.
    f.frame = solidPicture(0, 1, 0, 32, 18);
    // Fills the cache again. The next call then has both a kept frame and a fresh one at hand, and
    // must still draw nothing without the media item.
    layers.processed(f.clip, 3, f.project, kFrame, f.source());
    Project noMedia = f.project;
    noMedia.media.clear();
    EXPECT_FALSE(layers.processed(f.clip, 3, noMedia, kFrame, f.source()).has_value());
}

TEST(ClipLayerTest, KeepsTheLastFramesOnlyOfClipsNearTheTimeDrawn)
{
    // 400 clips of 0.24 s played through once, as an export of a long timeline of short clips
    // draws them: the clips left behind let go of their frames.
    VideoFixture f;
    QList<Clip> clips;
    for (int i = 0; i < 400; ++i) {
        Clip c = f.clip;
        // Last frames belong to a clip's id, so each copy needs its own.
        c.id = QUuid::createUuid();
        c.start = 0.24 * i;
        c.duration = 0.24;
        clips.append(c);
    }
    f.project.tracks[0].clips = clips;
    ClipLayer layers;
    std::size_t most = 0;
    for (int n = 0; n < 2880; ++n) { // 96 s at 30 frames a second
        const double t = n / 30.0;
        // Finds the clip under time t by division, as the clips are equally long and leave no
        // gaps; the limit keeps rounding from going past the last one.
        const Clip& c = clips[std::min<qsizetype>(qsizetype(t / 0.24), clips.size() - 1)];
        ASSERT_TRUE(layers.processed(c, t, f.project, kFrame, f.source()).has_value());
        // Records the peak and not just the final count, so a pile-up in the middle of the run
        // shows too.
        most = std::max(most, layers.lastFrameCount());
    }
    // A second either side of the time drawn holds about nine such clips.
    EXPECT_LE(most, 10u);

    // A late frame still falls back to the clip's own last frame, also past its end (drawn under
    // the next clip's transition), while the clips far behind are gone.
    const Clip& now = clips[399];
    // From here on only kept frames can be drawn. Clip 10 ended at 2.64 s, more than 90 s before
    // the time drawn.
    f.frame.reset();
    EXPECT_EQ(
        draw(layers.processed(now, now.end() + 0.5, f.project, kFrame, f.source())).pixel(5, 5), 0xFFFF0000u);
    EXPECT_FALSE(layers.processed(clips[10], now.end(), f.project, kFrame, f.source()).has_value());
}

TEST(ClipLayerTest, ColourAndTitleClipsWithoutSettingsDrawTheirDefaults)
{
    Project p;
    Clip colour;
    colour.kind = Clip::ClipKind::color;
    colour.duration = 5;
    ClipLayer layers;
    // A colour clip without settings fills the whole frame with opaque black, which the two
    // opposite corners show.
    const QImage black = draw(layers.processed(colour, 1, p, kFrame, {}));
    EXPECT_EQ(black.pixel(0, 0), 0xFF000000u);
    EXPECT_EQ(black.pixel(31, 17), 0xFF000000u);

    Clip title = colour;
    title.kind = Clip::ClipKind::title;
    const QImage drawn = draw(layers.processed(title, 1, p, QSize(320, 180), {}), QSize(320, 180));
    // Counts only fully opaque pixels, not the soft edges of letters. The low limit keeps the test
    // from depending on the exact shape of the font.
    int covered = 0;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            covered += qAlpha(drawn.pixel(x, y)) == 255;
    EXPECT_GT(covered, 100); // "TITLE" in white
}

TEST(ClipLayerTest, EllipseMaskOfHalfTheFrameCoversAnEllipseOfHalfItsSides)
{
    // The masked box is 32x18 within the 64x36 frame. The picture is opaque, so alpha alone shows
    // where the mask lets it through.
    VideoFixture f;
    f.clip.mask.enabled = true;
    f.clip.mask.shape = MaskSettings::Shape::ellipse;
    f.clip.mask.w = Keyframed(0.5);
    f.clip.mask.h = Keyframed(0.5);
    f.clip.mask.feather = 0.4; // hard edge
    ClipLayer layers;
    const QImage frame
        = draw(layers.processed(f.clip, 3, f.project, QSize(64, 36), f.source()), QSize(64, 36));
    // Semi-axes 16 and 9 about (32, 18).
    EXPECT_EQ(qAlpha(frame.pixel(32, 18)), 255);
    EXPECT_EQ(qAlpha(frame.pixel(20, 17)), 255);
    // Pixel centres lie at half pixels: this one is 17.5 left of the middle, beyond the semi-axis
    // of 16. Pixel (18, 10) is 13.5 and 7.5 away, and (13.5/16)² + (7.5/9)² is about 1.4, so it is
    // outside although it is inside the box.
    EXPECT_EQ(qAlpha(frame.pixel(14, 17)), 0);
    EXPECT_EQ(qAlpha(frame.pixel(31, 10)), 255);
    EXPECT_EQ(qAlpha(frame.pixel(31, 7)), 0);
    EXPECT_EQ(qAlpha(frame.pixel(18, 10)), 0); // outside the ellipse, inside its box
}

// The mask drawn over the whole frame, as a reference for the layer that ends at the mask's reach.
Image wholeFrameMask(const Image& image, const MaskSettings& mask, QSize size)
{
    const ImageRect frame {0, 0, double(size.width()), double(size.height())};
    const double W = size.width(), H = size.height();
    // Mask centre and size are fractions of the frame. For 96x54 with w 0.4 and h 0.5 the box is
    // 38.4 x 27.
    const ImageRect r {W * (mask.cx.at(0) - mask.w.at(0) / 2), H * (mask.cy.at(0) - mask.h.at(0) / 2),
        mask.w.at(0) * W, mask.h.at(0) * H};
    // The ellipse is drawn as a circle as wide as the box's shorter side and then stretched about
    // its centre. For a box of 38.4 x 27 the radius is 13.5 and the horizontal stretch 38.4/27,
    // about 1.42.
    const double m = std::min(r.width, r.height);
    Image shape = Image::color(ImageColor::white()).cropped(r);
    if (mask.shape == MaskSettings::Shape::ellipse)
        shape = Filter::apply("CIRadialGradient",
            {{"inputCenter", ImageVector {r.midX(), r.midY()}}, {"inputRadius0", m * 0.5 - 0.5},
                {"inputRadius1", m * 0.5}, {"inputColor0", ImageColor::white()},
                {"inputColor1", ImageColor::clear()}})
                    .transformed(AffineTransform::translation(-r.midX(), -r.midY())
                                     .scaledBy(r.width / m, r.height / m)
                                     .translatedBy(r.midX(), r.midY()));
    // Black under the shape gives the mask a value everywhere in the frame, so the blur and the
    // inversion have something to work on outside the shape.
    Image coverage = shape.compositedOver(Image::color(ImageColor::black())).cropped(frame);
    // The edge pixels are extended outwards before the blur; otherwise emptiness beyond the frame
    // would darken the mask along its border. The crop brings the extent back to the frame.
    if (mask.feather > 0.5)
        coverage = coverage.clampedToExtent().applyingGaussianBlur(mask.feather).cropped(frame);
    if (mask.invert)
        coverage = coverage.applyingFilter("CIColorInvert");
    // With a clear background the mask decides the alpha of the result: white keeps the picture
    // and black leaves it transparent.
    return Filter::apply("CIBlendWithMask",
        {{"inputImage", image}, {"inputBackgroundImage", Image::color(ImageColor::clear()).cropped(frame)},
            {"inputMaskImage", coverage}});
}

struct ReachCase {
    const char* name;
    MaskSettings::Shape shape;
    double feather;
    // Slightly left of the middle, so a mask mirrored by mistake would not match.
    double cx = 0.45;
    bool invert = false;
};

class ClipLayerMaskReachTest : public testing::TestWithParam<ReachCase> { };

TEST_P(ClipLayerMaskReachTest, TheLayerEndsAtTheMasksReachWithTheSamePixels)
{
    // Compares the layer, which may be smaller than the frame, with the reference drawn at full
    // size. Both are rendered into the same rectangle, so a missing part shows as transparent.
    const QSize size(96, 54);
    // Opaque, with texture, so that a shifted or clipped mask shows.
    Image picture = solidPicture(0.2, 0.6, 0.9, 96, 54);
    for (int i = 0; i < 6; ++i)
        picture = solidPicture(0.1 * i, 1 - 0.15 * i, 0.5, 96 - 16 * i, 54 - 9 * i).compositedOver(picture);
    MaskSettings mask;
    mask.enabled = true;
    mask.shape = GetParam().shape;
    mask.cx = Keyframed(GetParam().cx);
    mask.invert = GetParam().invert;
    mask.w = Keyframed(0.4);
    mask.h = Keyframed(0.5);
    mask.feather = GetParam().feather;

    const Image layer = ClipLayer::applyMask(picture, mask, 0, size);
    const ImageRect e = layer.extent();
    // The box alone covers 38.4 x 27, a fifth of the frame. A limit of 80% leaves room for the
    // feather and still fails if the layer is not reduced at all. An inverted mask shows the
    // frame's border, so its layer cannot shrink.
    if (!mask.invert) {
        EXPECT_LT(e.width * e.height, 96.0 * 54.0 * 0.8);
    }
    const QImage got = draw(layer, size);
    const QImage want = draw(wholeFrameMask(picture, mask, size), size);
    // The largest difference of any channel in any pixel; one step of 8 bits is allowed for
    // rounding.
    int worst = 0;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const QRgb a = got.pixel(x, y), b = want.pixel(x, y);
            for (const int d :
                {qRed(a) - qRed(b), qGreen(a) - qGreen(b), qBlue(a) - qBlue(b), qAlpha(a) - qAlpha(b)})
                worst = std::max(worst, std::abs(d));
        }
    EXPECT_LE(worst, 1);
}

// The case near the edge puts the mask's left side at 24 - 19.2 = 4.8 px, where the soft edge
// comes close to the border of the frame.
INSTANTIATE_TEST_SUITE_P(Shapes, ClipLayerMaskReachTest,
    testing::Values(ReachCase {"HardRectangle", MaskSettings::Shape::rectangle, 0.4},
        ReachCase {"FeatheredRectangle", MaskSettings::Shape::rectangle, 3},
        ReachCase {"HardEllipse", MaskSettings::Shape::ellipse, 0},
        ReachCase {"FeatheredEllipse", MaskSettings::Shape::ellipse, 2.5},
        ReachCase {"FeatheredRectangleNearTheEdge", MaskSettings::Shape::rectangle, 3, 0.25},
        ReachCase {"FeatheredEllipseInverted", MaskSettings::Shape::ellipse, 2.5, 0.45, true}),
    [](const testing::TestParamInfo<ReachCase>& info) { return std::string(info.param.name); });

// The unknown engine comes first and yields no image, so the picture must pass through unchanged
// to the second effect. That one mixes half green into red, which gives 128 in both channels.
TEST(ClipLayerTest, EffectsRunThroughTheHookWithTheirMix)
{
    VideoFixture f;
    EffectInstance fx;
    fx.engine = QStringLiteral("paint-green");
    fx.mix = Keyframed(0.5);
    EffectInstance unknown;
    unknown.engine = QStringLiteral("not-an-engine");
    f.clip.effects = {unknown, fx};
    // Filled only by the known engine, so its times show what the second effect was given. At
    // timeline 5 the clip is 3 s in, and with speed 1 and no in-point the source time is 3 as
    // well.
    ClipLayer::EffectContext seen;
    ClipLayer layers(ClipLayer::EffectHooks {
        [&](const QString& engine, const Image&, const ClipLayer::EffectContext& c) -> std::optional<Image> {
            if (engine != u"paint-green")
                return std::nullopt;
            seen = c;
            return Image::color(ImageColor {0, 1, 0, 1}); // infinite: cropped to the input
        },
        {}, {}});
    const QImage frame = draw(layers.processed(f.clip, 5, f.project, kFrame, f.source()));
    EXPECT_EQ(qRed(frame.pixel(5, 5)), 128);
    EXPECT_EQ(qGreen(frame.pixel(5, 5)), 128);
    EXPECT_DOUBLE_EQ(seen.t, 3);
    EXPECT_DOUBLE_EQ(seen.sourceTime, 3);

    // With a full mix nothing of the red input is left.
    f.clip.effects[1].mix = Keyframed(1);
    EXPECT_EQ(draw(layers.processed(f.clip, 5, f.project, kFrame, f.source())).pixel(5, 5), 0xFF00FF00u);
}

TEST(ClipLayerTest, MirrorThenTransformAboutTheFrameCentre)
{
    VideoFixture f;
    // Left half red, right half blue.
    f.frame = solidPicture(1, 0, 0, 16, 18).compositedOver(solidPicture(0, 0, 1, 32, 18));
    f.clip.flipX = true;
    ClipLayer layers;
    QImage frame = draw(layers.processed(f.clip, 3, f.project, kFrame, f.source()));
    EXPECT_EQ(frame.pixel(2, 9), 0xFF0000FFu);
    EXPECT_EQ(frame.pixel(29, 9), 0xFFFF0000u);

    // Then moved 8 px right (y up, so +y moves up).
    f.clip.transform.x = Keyframed(8);
    frame = draw(layers.processed(f.clip, 3, f.project, kFrame, f.source()));
    EXPECT_EQ(qAlpha(frame.pixel(4, 9)), 0);
    EXPECT_EQ(frame.pixel(10, 9), 0xFF0000FFu);
}

// Taken as square pixels, 12x9 fits the frame as 24x18 with bars of 4 px. At 4/3 the width counts
// as 16, so the picture is 16:9 and reaches the corners.
TEST(ClipLayerTest, AnAnamorphicSourceIsWidenedByItsPixelAspectBeforeTheFit)
{
    // 12x9 stored pixels that are 4/3 wide show 16:9 and fill a 32x18 frame.
    const Image stored = solidPicture(1, 0, 0, 12, 9);
    const QImage square = draw(ClipLayer::fit(stored, kFrame));
    EXPECT_EQ(qAlpha(square.pixel(1, 9)), 0); // 4:3 pillarboxed
    const QImage wide = draw(ClipLayer::fit(stored, kFrame, 4.0 / 3));
    EXPECT_EQ(wide.pixel(0, 9), 0xFFFF0000u);
    EXPECT_EQ(wide.pixel(31, 0), 0xFFFF0000u);
}

// A clip that only scales and moves its opaque source frame says where the frame lands, so that
// its samples can be placed there; anything that changes the pixels otherwise says nothing.
TEST(ClipLayerTest, APlacedSourceFrameReportsItsRectangle)
{
    // Each case edits the fixture's clip or leaves it alone. A case without a rectangle expects
    // that no placement is reported.
    const struct {
        const char* name;
        std::function<void(Clip&)> edit;
        std::optional<ImageRect> rect; // frame pixels, y up
        bool opaqueSource = true;
    } cases[] = {
        {"untouched", {}, ImageRect {0, 0, 32, 18}},
        // Halved about the frame's centre (16, 9), then moved 6 right and 2 down.
        {"scaled and moved",
            [](Clip& c) {
                // Halving gives 16x9 with its corner at (8, 4.5). Moving it by +6 and -2 puts the
                // corner at (14, 2.5).
                c.transform.scale = Keyframed(0.5);
                c.transform.x = Keyframed(6);
                c.transform.y = Keyframed(-2);
            },
            ImageRect {14, 2.5, 16, 9}},
        {"rotated", [](Clip& c) { c.transform.rotation = Keyframed(90); }, std::nullopt},
        {"mirrored", [](Clip& c) { c.flipX = true; }, std::nullopt},
        {"masked", [](Clip& c) { c.mask.enabled = true; }, std::nullopt},
        {"faded", [](Clip& c) { c.transform.opacity = Keyframed(0.5); }, std::nullopt},
        {"through an effect",
            [](Clip& c) {
                EffectInstance fx;
                fx.engine = QStringLiteral("any");
                c.effects = {fx};
            },
            std::nullopt},
        {"translucent source", {}, std::nullopt, false},
    };
    ClipLayer::EffectHooks hooks;
    // The hook returns a changed picture for any engine, so in the effect case the pixels really
    // differ from the source's.
    hooks.render
        = [](const QString&, const Image& in, const ClipLayer::EffectContext&) -> std::optional<Image> {
        return in.applyingFilter("CIColorInvert");
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VideoFixture f;
        if (c.edit)
            c.edit(f.clip);
        ClipLayer layers(hooks);
        const bool opaqueSource = c.opaqueSource;
        const Image frame = *f.frame;
        const FrameRenderer::Source source = [&](const QUuid&) -> std::optional<FrameRenderer::SourceFrame> {
            return FrameRenderer::SourceFrame {frame, {32, 18}, opaqueSource};
        };
        // Starts out holding a value, so the call has to clear it when there is no placement. An
        // output that was left untouched would fail the test.
        std::optional<ClipLayer::Placement> placed = ClipLayer::Placement {};
        ASSERT_TRUE(layers.processed(f.clip, 3, f.project, kFrame, source, nullptr, &placed).has_value());
        ASSERT_EQ(placed.has_value(), c.rect.has_value());
        if (!placed)
            continue;
        // The reported picture has to be the source frame itself, not a scaled or moved version;
        // the rectangle alone says where it goes.
        EXPECT_TRUE(placed->picture.sameRecipe(frame));
        EXPECT_EQ(placed->rect, *c.rect);
    }
}

} // namespace

} // namespace tx
