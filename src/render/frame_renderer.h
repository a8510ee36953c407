// The seam through which the compositor draws one frame of the timeline: a picture recipe in the
// render size's pixel space (origin bottom left, y up) made from a project value, a composition
// time and the decoded source frames. Implementations are immutable after creation and called
// from several render threads at once.
#pragma once

#include "model/media_item.h"
#include "platform/image/image.h"

#include <QSize>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>

namespace tx {

struct Project;

class FrameRenderer {
public:
    // A clip's decoded source picture, already turned upright, and its track's natural size.
    struct SourceFrame {
        Image image;
        SizeD natural;
        bool opaque = false; // every pixel has full alpha
        // How much wider than tall one pixel of the upright picture shows (anamorphic sources,
        // e.g. 4/3 for 1440x1080 HDV at 16:9); 1 for square pixels.
        double pixelAspect = 1;
    };
    // Clip identifier to its current source frame; none without a route or a decoded frame.
    using Source = std::function<std::optional<SourceFrame>(const QUuid& clipID)>;

    virtual ~FrameRenderer() = default;
    // t: composition seconds. The result covers (0, 0, size); pixels outside are ignored.
    virtual Image render(const Project& project, double t, QSize size, const Source& source) const = 0;
    // A renderer that draws as this one does with empty caches of its own, for a job whose frames
    // should neither mix into the caches of the preview nor stay cached after it ends (an export),
    // and which draws the timeline forward: its caches let go of what the clips it has passed
    // needed. None when this renderer keeps no caches and may be shared.
    virtual std::shared_ptr<const FrameRenderer> withOwnCaches() const { return nullptr; }

    // The renderer every compositor of the process draws with (a BasicFrameRenderer until another
    // is installed). Set once, on the main thread, before playback starts.
    static std::shared_ptr<const FrameRenderer> current();
    static void setCurrent(std::shared_ptr<const FrameRenderer> renderer);
};

} // namespace tx
