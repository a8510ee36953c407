#include "render/basic_frame_renderer.h"

#include "model/project.h"
#include "platform/image/image_renderer.h"

#include <QImage>
#include <gtest/gtest.h>

namespace tx {

namespace {

Image solid(double r, double g, double b, int w, int h)
{
    return Image::color(ImageColor {r, g, b, 1}).cropped({0, 0, double(w), double(h)});
}

} // namespace

TEST(BasicFrameRendererTest, DrawsTheTopmostVisibleClipWithAPictureFittedOverTheBackground)
{
    Project p;
    p.settings.background = RGBA {0, 0, 1, 1};
    Clip top, middle, bottom;
    top.duration = middle.duration = bottom.duration = 5;
    p.tracks[0].clips = {top}; // topmost video track
    p.tracks[1].clips = {middle};
    p.tracks[2].clips = {bottom};
    bool topHasFrame = true;
    const FrameRenderer::Source source = [&](const QUuid& id) -> std::optional<FrameRenderer::SourceFrame> {
        if (id == top.id && topHasFrame)
            return FrameRenderer::SourceFrame {solid(1, 0, 0, 2, 2), {2, 2}, true};
        if (id == middle.id)
            return FrameRenderer::SourceFrame {solid(0, 1, 0, 8, 2), {8, 2}, true};
        return std::nullopt;
    };
    const BasicFrameRenderer renderer;
    const ImageRenderer pixels;
    const auto draw = [&](double t) {
        return pixels.renderToQImage(renderer.render(p, t, QSize(8, 4), source), {0, 0, 8, 4});
    };

    // A 2x2 picture fitted into 8x4 fills the middle 4x4; the background shows at the sides.
    QImage frame = draw(1);
    EXPECT_EQ(frame.pixel(3, 1), 0xFFFF0000u);
    EXPECT_EQ(frame.pixel(0, 1), 0xFF0000FFu);
    EXPECT_EQ(frame.pixel(7, 3), 0xFF0000FFu);

    // Without a frame on the top clip, or with its track hidden, the next clip down is drawn.
    topHasFrame = false;
    EXPECT_EQ(draw(1).pixel(0, 2), 0xFF00FF00u);
    topHasFrame = true;
    p.tracks[0].hidden = true;
    EXPECT_EQ(draw(1).pixel(3, 1), 0xFF00FF00u);

    // Outside every clip only the background is drawn.
    EXPECT_EQ(draw(6).pixel(3, 1), 0xFF0000FFu);
}

} // namespace tx
