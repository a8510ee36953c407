/*
 * Draws a frame by searching the tracks for a picture that can be fitted, laying it over the
 * background colour and cropping the result to the frame. The renderer in use sits in one
 * process-wide slot, read and replaced atomically, so a caller keeps the renderer it got even when
 * another is set meanwhile.
 */
#include "render/basic_frame_renderer.h"

#include "model/project.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace tx {

namespace {

// Starts with a basic renderer, and setCurrent() ignores null, so current() has one to return from
// the first call on.
std::shared_ptr<const FrameRenderer>& currentSlot()
{
    static std::shared_ptr<const FrameRenderer> slot = std::make_shared<BasicFrameRenderer>();
    return slot;
}

// Fits a picture of extent e into the frame, aspect kept, centred; none when e is degenerate.
std::optional<AffineTransform> fitting(const ImageRect& e, QSize size)
{
    // Written as negated comparisons so that NaN is refused along with zero and negative sizes.
    if (!(e.width > 0) || !(e.height > 0) || !std::isfinite(e.width) || !std::isfinite(e.height))
        return std::nullopt;
    // The smaller ratio wins: 1920x1080 in a 1080x1080 frame gives min(0.5625, 1), so 1080x607.5
    // with 236.25 left above and below.
    const double s = std::min(double(size.width()) / e.width, double(size.height()) / e.height);
    if (!(s > 0) || !std::isfinite(s))
        return std::nullopt;
    const double w = e.width * s, h = e.height * s;
    return AffineTransform::translation(-e.x, -e.y)
        .scaledBy(s, s)
        .translatedBy((size.width() - w) / 2, (size.height() - h) / 2);
}

} // namespace

std::shared_ptr<const FrameRenderer> FrameRenderer::current()
{
    return std::atomic_load(&currentSlot());
}

void FrameRenderer::setCurrent(std::shared_ptr<const FrameRenderer> renderer)
{
    if (renderer)
        std::atomic_store(&currentSlot(), std::move(renderer));
}

Image BasicFrameRenderer::render(const Project& project, double t, QSize size, const Source& source) const
{
    const ImageRect frame {0, 0, double(size.width()), double(size.height())};
    const RGBA& bg = project.settings.background;
    Image background = Image::color(ImageColor {bg.r, bg.g, bg.b, std::clamp(bg.a, 0.0, 1.0)}).cropped(frame);

    // Tracks are in screen order, top first: the first visible video clip with a picture wins.
    for (const Track& track : project.tracks) {
        if (track.kind != TrackKind::video || track.hidden)
            continue;
        for (const Clip& clip : track.clips) {
            if (clip.kind != Clip::ClipKind::media || !clip.contains(t))
                continue;
            const std::optional<SourceFrame> picture = source(clip.id);
            // A clip without a picture does not end the search; later clips and the tracks below
            // still get their turn.
            if (!picture || picture->image.isNull())
                continue;
            const std::optional<AffineTransform> fit = fitting(picture->image.extent(), size);
            if (!fit)
                continue;
            // A full-frame opaque picture hides the background: nothing to resample or blend.
            if (fit->isIdentity()) {
                // An identity fit does not prove full cover: a 100x1080 extent at x 910 in a
                // 1920x1080 frame is already centred, hence the extent check.
                const ImageRect e = picture->image.extent();
                if (picture->opaque && e.x == 0 && e.y == 0 && e.width == frame.width
                    && e.height == frame.height)
                    return picture->image;
                return picture->image.compositedOver(background).cropped(frame);
            }
            return picture->image.transformed(*fit).compositedOver(background).cropped(frame);
        }
    }
    return background;
}

} // namespace tx
