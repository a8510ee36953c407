#include "render/layer_stack_renderer.h"

#include "model/project.h"
#include "platform/image/colour_chain.h"
#include "platform/image/image_renderer.h"

#include "colour_clip.h"

#include <QImage>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace tx {

namespace {

constexpr QSize kStackFrame(16, 8);

using test::colourClip;

QRgb centre(const Image& frame)
{
    return ImageRenderer()
        .renderToQImage(frame, {0, 0, kStackFrame.width(), kStackFrame.height()})
        .pixel(8, 4);
}

// Video tracks in screen order: tracks[0] is the top layer, tracks[2] the bottom one.
Project emptyProject()
{
    Project p;
    p.settings.background = RGBA {0, 0, 1, 0}; // alpha 0 still draws opaque
    return p;
}

// A transition engine that records its progress and returns a dissolve of its two pictures.
struct RecordingTransitions {
    double progress = -1;
    bool fromWasClear = false;
    LayerStackRenderer::TransitionHook hook()
    {
        return [this](const QString& engine, const Image& from, const Image& to, double p, QSize,
                   const QMap<QString, double>&) -> std::optional<Image> {
            if (engine != u"t.test")
                return std::nullopt;
            progress = p;
            fromWasClear = qAlpha(centre(from)) == 0;
            return to;
        };
    }
};

} // namespace

TEST(LayerStackRendererTest, BackgroundIsOpaqueAndClipsAreDrawnFromStartToBeforeEnd)
{
    Project p = emptyProject();
    const LayerStackRenderer renderer;
    EXPECT_EQ(centre(renderer.render(p, 0, kStackFrame, {})), 0xFF0000FFu);

    p.tracks[2].clips = {colourClip(1, 2, RGBA {1, 0, 0, 1})};
    EXPECT_EQ(centre(renderer.render(p, 1, kStackFrame, {})), 0xFFFF0000u);
    EXPECT_EQ(centre(renderer.render(p, 3, kStackFrame, {})), 0xFF0000FFu);

    // A hidden track draws nothing.
    p.tracks[2].hidden = true;
    EXPECT_EQ(centre(renderer.render(p, 1, kStackFrame, {})), 0xFF0000FFu);
}

TEST(LayerStackRendererTest, LaterClipsAndUpperTracksDrawOnTop)
{
    Project p = emptyProject();
    // Stored out of order: the later start is drawn on top.
    p.tracks[2].clips = {colourClip(1, 4, RGBA {0, 1, 0, 1}), colourClip(0, 4, RGBA {1, 0, 0, 1})};
    const LayerStackRenderer renderer;
    EXPECT_EQ(centre(renderer.render(p, 2, kStackFrame, {})), 0xFF00FF00u);
    p.tracks[0].clips = {colourClip(0, 4, RGBA {1, 1, 1, 1})};
    EXPECT_EQ(centre(renderer.render(p, 2, kStackFrame, {})), 0xFFFFFFFFu);
}

TEST(LayerStackRendererTest, AnOpaqueFullFrameLayerReplacesWhatIsBelow)
{
    Project p = emptyProject();
    p.tracks[2].clips = {colourClip(0, 4, RGBA {1, 0, 0, 1})};
    Clip video;
    MediaItem item;
    p.media = {item};
    video.mediaID = item.id;
    video.duration = 4;
    p.tracks[1].clips = {video};
    const Image picture = Image::color(ImageColor {0, 1, 0, 1}).cropped({0, 0, 16, 8});
    const FrameRenderer::Source source = [&](const QUuid&) -> std::optional<FrameRenderer::SourceFrame> {
        return FrameRenderer::SourceFrame {picture, {16, 8}, true};
    };
    const LayerStackRenderer renderer;
    EXPECT_TRUE(renderer.render(p, 1, kStackFrame, source).sameRecipe(picture));
}

TEST(LayerStackRendererTest, MultiplyLeavesTransparentCornersAndWeightsByAlphaOnce)
{
    Project p = emptyProject();
    p.settings.background = RGBA {1, 1, 1, 1};
    Clip layer = colourClip(0, 4, RGBA {0, 0, 0, 0.5});
    layer.blend = BlendMode::multiply;
    layer.mask.enabled = true; // a centred box: the corners are transparent
    layer.mask.feather = 0;
    p.tracks[0].clips = {layer};
    const LayerStackRenderer renderer;
    const QImage frame
        = ImageRenderer().renderToQImage(renderer.render(p, 1, kStackFrame, {}), {0, 0, 16, 8});
    EXPECT_EQ(frame.pixel(0, 0), 0xFFFFFFFFu);
    // 50 % black multiplied over white: half grey (alpha weighted once, not cubed).
    EXPECT_NEAR(qRed(frame.pixel(8, 4)), 128, 1);
    EXPECT_EQ(qAlpha(frame.pixel(8, 4)), 255);
}

struct TransitionCase {
    const char* name;
    double gap; // seconds between the previous clip's end and the incoming clip's start
    double duration; // of the transition
    double into; // seconds into the incoming clip
    double progress;
    bool fromClear;
};

class LayerStackTransitionTest : public testing::TestWithParam<TransitionCase> { };

TEST_P(LayerStackTransitionTest, ProgressAndTheOutgoingSide)
{
    const TransitionCase& k = GetParam();
    Project p = emptyProject();
    Clip out = colourClip(0, 2, RGBA {1, 0, 0, 1});
    Clip in = colourClip(2 + k.gap, 2, RGBA {0, 1, 0, 1});
    in.transitionIn = TransitionInstance {{}, QStringLiteral("t.test"), k.duration, {}};
    p.tracks[1].clips = {in, out};
    RecordingTransitions engine;
    const LayerStackRenderer renderer({}, engine.hook());
    renderer.render(p, in.start + k.into, kStackFrame, {});
    EXPECT_NEAR(engine.progress, k.progress, 1e-9);
    EXPECT_EQ(engine.fromWasClear, k.fromClear);
}

INSTANTIATE_TEST_SUITE_P(Cases, LayerStackTransitionTest,
    testing::Values(TransitionCase {"quarter", 0, 1, 0.25, 0.25, false},
        TransitionCase {"tinyDurationDividesByOneHundredth", 0, 0.005, 0.004, 0.4, false},
        TransitionCase {"gapOfFourHundredthsIsAdjacent", 0.04, 1, 0.5, 0.5, false},
        TransitionCase {"gapOfSixHundredthsComesFromClear", 0.06, 1, 0.5, 0.5, true}),
    [](const testing::TestParamInfo<TransitionCase>& info) { return std::string(info.param.name); });

TEST(LayerStackRendererTest, AFirstClipTransitionsFromClearAndAnUnknownEngineIsAPlainDraw)
{
    Project p = emptyProject();
    Clip in = colourClip(1, 2, RGBA {0, 1, 0, 1});
    in.transitionIn = TransitionInstance {{}, QStringLiteral("t.test"), 1, {}};
    p.tracks[1].clips = {in};
    RecordingTransitions engine;
    const LayerStackRenderer renderer({}, engine.hook());
    renderer.render(p, 1.5, kStackFrame, {});
    EXPECT_TRUE(engine.fromWasClear);

    p.tracks[1].clips[0].transitionIn->engine = QStringLiteral("t.unknown");
    EXPECT_EQ(centre(renderer.render(p, 1.5, kStackFrame, {})), 0xFF00FF00u);
    // A hidden track draws nothing, transition or not.
    p.tracks[1].clips[0].transitionIn->engine = QStringLiteral("t.test");
    p.tracks[1].hidden = true;
    engine.progress = -1;
    EXPECT_EQ(centre(renderer.render(p, 1.5, kStackFrame, {})), 0xFF0000FFu);
    EXPECT_EQ(engine.progress, -1);
}

TEST(LayerStackRendererTest, SeveralRenderThreadsShareTheCachesWhileProjectsChange)
{
    // Two project values taking turns: a title, a colour and a video clip, then the video clip
    // alone, so that every cache is read, written and cleaned up from several threads at once.
    Project a = emptyProject();
    Clip title = colourClip(0, 4, RGBA {});
    title.kind = Clip::ClipKind::title;
    title.title = TitleSettings();
    title.title->size = 4; // drawn in the middle rows, away from the corner checked below
    title.title->shadow = 0;
    MediaItem item;
    a.media = {item};
    Clip video = colourClip(0, 4, RGBA {});
    video.kind = Clip::ClipKind::media;
    video.mediaID = item.id;
    a.tracks[0].clips = {title};
    a.tracks[1].clips = {video};
    a.tracks[2].clips = {colourClip(0, 4, RGBA {1, 0, 0, 1})};
    Project b = a;
    b.tracks[0].clips.clear();
    const Image picture = Image::color(ImageColor {0, 1, 0, 1}).cropped({0, 0, 16, 8});
    const FrameRenderer::Source source = [&](const QUuid&) -> std::optional<FrameRenderer::SourceFrame> {
        return FrameRenderer::SourceFrame {picture, {16, 8}, true};
    };
    const LayerStackRenderer renderer;
    std::vector<std::thread> threads;
    for (int n = 0; n < 4; ++n)
        threads.emplace_back([&, n] {
            for (int i = 0; i < 20; ++i) {
                const Project& p = (i + n) % 2 ? a : b;
                const Image frame = renderer.render(p, 1, kStackFrame, source);
                EXPECT_EQ(ImageRenderer().renderToQImage(frame, {0, 0, 16, 8}).pixel(0, 0), 0xFF00FF00u);
            }
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(renderer.clipLayer().lastFrameCount(), 1u);
}

} // namespace tx

namespace tx {

namespace {

// A look that ignores the clip's colour and draws a picture of every value, translucent in places,
// through a colour stage that scales alpha by `alpha` (above 1 too): a colour chain covering the
// frame, as a look over a clip is.
ClipLayer::EffectHooks lookOverBackgroundHooks(QSize size)
{
    ClipLayer::EffectHooks hooks;
    hooks.render
        = [size](const QString&, const Image&, const ClipLayer::EffectContext& c) -> std::optional<Image> {
        std::vector<std::uint8_t> bytes(std::size_t(size.width()) * std::size_t(size.height()) * 4);
        for (std::size_t i = 0; i < bytes.size(); i += 4) {
            const auto a = std::uint8_t(i % 28 == 0 ? 90 : 255);
            for (std::size_t k = 0; k < 3; ++k)
                bytes[i + k] = std::uint8_t((i * 13 + k * 71) % 256 * a / 255);
            bytes[i + 3] = a;
        }
        const Image picture = Image::fromBgra(bytes.data(), size.width(), size.height(), size.width() * 4);
        const float alpha = float(c.p.value(QStringLiteral("alpha"), 1));
        return colourStaged(picture, picture.extent(), [alpha](ColourPlanes& p, int m) {
            for (int j = 0; j < m; ++j)
                for (int k = 0; k < 4; ++k)
                    p.c[k][j] *= alpha;
        });
    };
    return hooks;
}

} // namespace

// A colour look covering the frame laid straight over the background is drawn as its pass with
// the composite as one more stage: the bytes are those of the look composited over the background.
TEST(LayerStackRendererTest, ALookOverTheBackgroundIsItsCompositeOverIt)
{
    const QSize size(77, 40);
    const ImageRect frame {0, 0, 77, 40};
    for (const double alpha : {1.0, 0.55, 1.3}) {
        Project p = emptyProject();
        p.settings.background = RGBA {0.2, 0.7, 0.35, 1};
        Clip c = test::colourClip(0, 4, RGBA {1, 0, 0, 1});
        EffectInstance look;
        look.engine = QStringLiteral("look");
        look.params.insert(QStringLiteral("alpha"), Keyframed(alpha));
        c.effects = {look};
        p.tracks[2].clips = {c};
        const LayerStackRenderer renderer(lookOverBackgroundHooks(size), {});
        const Image drawn = renderer.render(p, 1, size, {});
        ASSERT_GT(colourStageCount(drawn), 1u) << alpha;

        ClipLayer layers(lookOverBackgroundHooks(size));
        const std::optional<Image> layer = layers.processed(p.tracks[2].clips[0], 1, p, size, {});
        ASSERT_TRUE(layer);
        const Image background = Image::color(ImageColor {0.2, 0.7, 0.35, 1}).cropped(frame);
        const Image expected = layer->compositedOver(background).cropped(frame);
        const QImage want = ImageRenderer().renderToQImage(expected, {0, 0, 77, 40});
        const QImage got = ImageRenderer().renderToQImage(drawn, {0, 0, 77, 40});
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 77; ++x)
                ASSERT_EQ(got.pixel(x, y), want.pixel(x, y)) << alpha << " at " << x << "," << y;
    }
}

} // namespace tx
