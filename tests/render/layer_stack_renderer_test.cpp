#include "render/layer_stack_renderer.h"

#include "model/project.h"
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
