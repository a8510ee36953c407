#include "render/effect_hooks.h"

#include "model/project.h"
#include "platform/image/image_renderer.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace tx;

namespace {

constexpr QSize kFrame(16, 8);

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
    QRgb drawn(ClipLayer& layers) const
    {
        const std::optional<Image> layer = layers.processed(clip, 3, project, kFrame, {});
        EXPECT_TRUE(layer.has_value());
        return ImageRenderer()
            .renderToQImage(layer ? *layer : Image(), {0, 0, kFrame.width(), kFrame.height()})
            .pixel(4, 4);
    }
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
