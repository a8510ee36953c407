/*
 * Places a clip's two fade handles in block coordinates, finds the one under a point, and turns a
 * horizontal drag into a fade length. Seconds become points through pps in centre, and dragged
 * divides by pps to get back. The live preview and the final store both run dragged and then
 * onFrames, so with the same inputs they agree on the length. The drag distance is added to the
 * fade already in the clip passed in, so that clip must be the one from before the drag.
 */
#include "ui/timeline/fade_handles.h"

#include "editor/editor_document.h"
#include "editor/frame_grid.h"

#include <QLineF>
#include <algorithm>

namespace tx {

QPointF FadeHandles::centre(const Clip& clip, Side side, double pps, double drag)
{
    const double w = clip.duration * pps;
    const double inW = clip.fadeIn.value_or(0) * pps + drag;
    const double outW = clip.fadeOut.value_or(0) * pps - drag;
    const double x
        = side == Side::in ? std::max(0.0, std::min(inW, w / 2)) : w - std::max(0.0, std::min(outW, w / 2));
    // Kept wholly on the block, whose picture is cut at its edges.
    const double r = diameter / 2 + 1;
    // The inner max keeps the clamp's upper bound from falling below its lower one. With r = 5.5,
    // a block 8 points wide gives w - r = 2.5, so both bounds become 5.5.
    return {std::clamp(x, r, std::max(r, w - r)), r};
}

std::optional<FadeHandles::Side> FadeHandles::at(const Clip& clip, double pps, QPointF p)
{
    // The fade-out handle is drawn over the fade-in one where they meet in the middle.
    for (Side side : {Side::out, Side::in})
        if (QLineF(centre(clip, side, pps), p).length() <= grab)
            return side;
    return std::nullopt;
}

std::optional<double> FadeHandles::dragged(const Clip& clip, Side side, double dx, double pps)
{
    const double d = dx / pps;
    double f = side == Side::in ? clip.fadeIn.value_or(0) + d : clip.fadeOut.value_or(0) - d;
    f = std::max(std::min(f, clip.duration / 2), 0.0);
    if (f < 0.02)
        return std::nullopt;
    return f;
}

std::optional<double> FadeHandles::onFrames(const Clip& clip, std::optional<double> length, std::int64_t fps)
{
    if (!length)
        return std::nullopt;
    double f = FrameGrid::nearest(*length, fps);
    // Rounding to the nearest frame can step past the middle: half of a 1 s clip at 25 fps is 12.5
    // frames, and 13 frames (0.52 s) would be too long, so it drops to 12 (0.48 s).
    if (f > clip.duration / 2)
        f = FrameGrid::atOrBefore(clip.duration / 2, fps);
    if (!(f > 0))
        return std::nullopt;
    return f;
}

void FadeHandles::dragEnded(EditorDocument& document, const Clip& clip, Side side, double dx, double pps)
{
    const std::optional<double> f
        = onFrames(clip, dragged(clip, side, dx, pps), document.project().settings.fps);
    (void)document.update(clip.id, [side, f](Clip& c) { (side == Side::in ? c.fadeIn : c.fadeOut) = f; });
}

Clip FadeHandles::preview(Clip clip, Side side, double dx, double pps, std::int64_t fps)
{
    (side == Side::in ? clip.fadeIn : clip.fadeOut) = onFrames(clip, dragged(clip, side, dx, pps), fps);
    return clip;
}

} // namespace tx
