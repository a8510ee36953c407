#include "render/transition_hook.h"

#include "model/project.h"
#include "platform/image/image_renderer.h"

#include "colour_clip.h"

#include <QImage>
#include <gtest/gtest.h>

namespace tx {

namespace {
constexpr QSize kTransitionFrame(16, 8);

using test::colourClip;

// A red clip cut to a green one at 2 s with a one-second transition of this engine.
Project cutWith(const QString& engine, QMap<QString, double> params = {})
{
    Project p;
    p.settings.background = RGBA {0, 0, 1, 1};
    Clip in = colourClip(2, 2, RGBA {0, 1, 0, 1});
    in.transitionIn = TransitionInstance {{}, engine, 1, std::move(params)};
    p.tracks[1].clips = {colourClip(0, 2, RGBA {1, 0, 0, 1}), in};
    return p;
}

QRgb centreAt(const Project& p, double t)
{
    const LayerStackRenderer renderer({}, transitionHook());
    return ImageRenderer()
        .renderToQImage(renderer.render(p, t, kTransitionFrame, {}), {0, 0, 16, 8})
        .pixel(8, 4);
}
} // namespace

TEST(TransitionHookTest, CrossDissolveHalfWayIsTheHalfMix)
{
    const QRgb c = centreAt(cutWith(QStringLiteral("dissolve")), 2.5);
    EXPECT_NEAR(qRed(c), 128, 1);
    EXPECT_NEAR(qGreen(c), 128, 1);
    EXPECT_EQ(qBlue(c), 0);
    EXPECT_EQ(qAlpha(c), 255);
    // After the transition the incoming clip alone.
    EXPECT_EQ(centreAt(cutWith(QStringLiteral("dissolve")), 3.2), 0xFF00FF00u);
}

TEST(TransitionHookTest, ParametersReachTheEngineAndUnknownEnginesDrawTheClipPlainly)
{
    // A dip to white passes through white at its middle.
    const Project white = cutWith(QStringLiteral("dip"),
        {{QStringLiteral("r"), 1}, {QStringLiteral("g"), 1}, {QStringLiteral("b"), 1}});
    EXPECT_EQ(centreAt(white, 2.5), 0xFFFFFFFFu);
    EXPECT_EQ(centreAt(cutWith(QStringLiteral("t.cross-dissolve")), 2.5), 0xFF00FF00u);
    EXPECT_FALSE(
        transitionHook()(QStringLiteral("nope"), Image::empty(), Image::empty(), 0.5, kTransitionFrame, {}));
}

} // namespace tx
