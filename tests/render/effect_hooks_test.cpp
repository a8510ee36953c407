#include "render/effect_hooks.h"

#include "effects/engines.h"
#include "model/project.h"
#include "platform/image/image_renderer.h"

#include <QImage>
#include <gtest/gtest.h>

namespace tx {

namespace {

constexpr QSize kHookFrame(16, 8);

// A solid colour clip on the top track, 2 s into a 5 s clip at t = 3.
struct ColorClip {
    Project project;
    Clip clip;

    explicit ColorClip(RGBA colour)
    {
        clip.kind = Clip::ClipKind::color;
        clip.solid = colour;
        clip.start = 1;
        clip.duration = 5;
        project.tracks[0].clips = {clip};
    }
    QImage picture(ClipLayer& layers) const
    {
        const std::optional<Image> layer = layers.processed(clip, 3, project, kHookFrame, {});
        EXPECT_TRUE(layer.has_value());
        return ImageRenderer().renderToQImage(
            layer ? *layer : Image(), {0, 0, kHookFrame.width(), kHookFrame.height()});
    }
    QRgb drawn(ClipLayer& layers) const { return picture(layers).pixel(4, 4); }
};

EffectInstance exposure(double ev, double mix)
{
    EffectInstance fx;
    fx.engine = QStringLiteral("exposure");
    fx.params.insert(QStringLiteral("ev"), Keyframed(ev));
    fx.mix = Keyframed(mix);
    return fx;
}

} // namespace

TEST(EffectHooksTest, UnknownOrDisabledEnginesLeaveThePictureAsItIs)
{
    ColorClip f(RGBA {0.25, 0.5, 0.75, 1});
    ClipLayer plain;
    const QRgb before = f.drawn(plain);

    EffectInstance unknown;
    unknown.engine = QStringLiteral("not-an-engine");
    EffectInstance disabled = exposure(2, 1);
    disabled.enabled = false;
    f.clip.effects = {unknown, disabled};
    ClipLayer layers(effectHooks());
    EXPECT_EQ(f.drawn(layers), before);
}

TEST(EffectHooksTest, CatalogueEngineRunsWithItsParametersAndMix)
{
    // Exposure +1 EV doubles the grey 0.25 to 0.5; mix 0.5 dissolves halfway between them.
    ClipLayer layers(effectHooks());
    ColorClip f(RGBA {0.25, 0.25, 0.25, 1});
    f.clip.effects = {exposure(1, 1)};
    EXPECT_EQ(qGreen(f.drawn(layers)), 128);
    f.clip.effects = {exposure(1, 0.5)};
    EXPECT_EQ(qGreen(f.drawn(layers)), 96);
    f.clip.effects = {exposure(1, 0)};
    EXPECT_EQ(qGreen(f.drawn(layers)), 64);
}

TEST(EffectHooksTest, KeyRunsTheChromaOrLumaKernel)
{
    ClipLayer layers(effectHooks());
    ColorClip green(RGBA {0.1, 0.9, 0.1, 1});
    green.clip.key.enabled = true; // chroma on hue 120
    EXPECT_EQ(qAlpha(green.drawn(layers)), 0);

    ColorClip grey(RGBA {0.4, 0.4, 0.4, 1});
    grey.clip.key.enabled = true;
    grey.clip.key.mode = KeySettings::Mode::luma;
    grey.clip.key.lumaLow = grey.clip.key.lumaHigh = 0.5;
    EXPECT_EQ(qAlpha(grey.drawn(layers)), 0);
    grey.clip.key.lumaLow = grey.clip.key.lumaHigh = 0.3;
    EXPECT_EQ(qAlpha(grey.drawn(layers)), 255);
    // Unkeyed without the hook.
    ClipLayer plain;
    EXPECT_EQ(qAlpha(green.drawn(plain)), 255);
}

// A damaged or hand-edited document keeps its value as it is; the frame is drawn with the value
// the engine limits it to. Letterbox bars for an aspect of 10^30 would cover the frame; at the
// limited aspect a band of the picture shows between them.
TEST(EffectHooksTest, AStoredValueStaysAsItIsWhileTheRenderUsesTheLimitedOne)
{
    ColorClip f(RGBA {0.25, 0.5, 0.75, 1});
    EffectInstance bars;
    bars.engine = QStringLiteral("letterbox");
    bars.params.insert(QStringLiteral("ratio"), Keyframed(1e30));
    f.clip.effects = {bars};
    f.project.tracks[0].clips = {f.clip};

    const std::optional<QByteArray> saved = Project::encode(f.project);
    ASSERT_TRUE(saved.has_value());
    const std::optional<Project> reopened = Project::decode(*saved);
    ASSERT_TRUE(reopened.has_value());
    EXPECT_EQ(reopened->tracks[0].clips[0].effects[0].params.value(QStringLiteral("ratio")).value, 1e30);

    ClipLayer layers(effectHooks());
    const QImage hostile = f.picture(layers);
    EXPECT_EQ(qAlpha(hostile.pixel(4, 0)), 255);
    EXPECT_EQ(qBlue(hostile.pixel(4, 0)), 0); // a bar
    EXPECT_EQ(qBlue(hostile.pixel(4, 4)), 191); // the picture between the bars

    const Engine* letterbox = Engines::find("letterbox");
    ASSERT_NE(letterbox, nullptr);
    ColorClip limited = f;
    limited.clip.effects[0].params[QStringLiteral("ratio")]
        = Keyframed(renderedValue(letterbox->params.at(0), 1e30));
    EXPECT_EQ(limited.picture(layers), hostile);
    // Drawing changed nothing of the document.
    EXPECT_EQ(f.clip.effects[0].params.value(QStringLiteral("ratio")).value, 1e30);
}

} // namespace tx
