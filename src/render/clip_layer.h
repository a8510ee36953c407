// One clip at one time as a finished layer for the layer stack: its picture (title, solid colour,
// still, or decoded video frame with the clip's last frame as fallback), fitted into the frame,
// keyed, run through its effects, mirrored, transformed, masked, faded, and cropped to the frame.
// Everything animatable is read at the clip-local time, so a clip's look travels with it.
//
// Owns the per-clip caches (last video frame of each clip near the time drawn, decoded stills, title
// pictures, masks), each under its own lock, never held while calling out. A layer that draws the
// timeline forward (an export's) also lets go of the stills and titles of the clips it has passed,
// so that what it holds does not grow with the number of clips. Render threads, several frames at
// once.
// Space: render frame pixels (0, 0, W, H), origin bottom left, y up.
#pragma once

#include "model/key_settings.h"
#include "model/mask_settings.h"
#include "platform/image/coverage_cache.h"
#include "render/frame_renderer.h"
#include "render/still_cache.h"
#include "render/title_images.h"

#include <QHash>
#include <QMap>
#include <QString>
#include <functional>
#include <mutex>
#include <string>

namespace tx {

struct Clip;

class ClipLayer {
public:
    // What one effect's engine is given for one frame.
    struct EffectContext {
        double t = 0; // clip-local seconds
        QSize size;
        QMap<QString, double> p; // parameters read at t
        std::optional<QUuid> mediaID;
        double sourceTime = 0; // source seconds of the frame, 0 for a still
    };

    // Where the effect engines and the keyers plug in. An empty hook, or one that answers none,
    // leaves the picture as it is (an unknown engine is skipped; a keyer without output leaves the
    // picture unkeyed).
    struct EffectHooks {
        std::function<std::optional<Image>(const QString& engine, const Image& picture, const EffectContext&)>
            render;
        std::function<bool(const QString& engine)> isFullFrame;
        std::function<std::optional<Image>(const Image& picture, const KeySettings& key)> key;
    };

    // A clip that draws its opaque source frame unchanged but for an upright scale and a move: the
    // frame's picture as the source gave it and the rectangle it fills (frame pixels, y up), so
    // that a renderer can place the frame's own samples there instead.
    struct Placement {
        Image picture;
        ImageRect rect;
    };

    // How the times drawn follow one another: in any order (playback, scrubbing: the caches keep
    // what they may be asked for again), or forward through the timeline once (an export: a still
    // or title not drawn for a second of composition time before the time drawn is let go, and
    // decoded or drawn again should a later clip show it).
    enum class Drawing { anyOrder, forward };

    explicit ClipLayer(EffectHooks hooks = {}, Drawing drawing = Drawing::anyOrder);

    // The clip's layer at composition time t, cropped to the frame; none when the clip has no
    // picture (missing media, an undecodable still, a video clip without a frame so far).
    // *opaqueFullFrame (when given) tells whether the layer certainly covers the frame with full
    // alpha, so that in normal mode it replaces what lies below without blending. *placement (when
    // given) is set when the layer is the clip's source frame placed (see Placement), else reset.
    std::optional<Image> processed(const Clip& clip, double t, const Project& project, QSize size,
        const FrameRenderer::Source& source, bool* opaqueFullFrame = nullptr,
        std::optional<Placement>* placement = nullptr);

    // Aspect fit, centred, transparent bars, after widening by the pixel aspect (anamorphic
    // sources); an image without area is returned as it is.
    static Image fit(const Image& image, QSize size, double pixelAspect = 1);
    // The plain rectangle or ellipse mask, or the mask extras when they are wanted. With a cache,
    // the mask's coverage is computed once per change of its settings and kept there, for `owner`
    // (the clip).
    static Image applyMask(const Image& image, const MaskSettings& mask, double t, QSize size,
        CoverageCache* cache = nullptr, const std::string& owner = {});
    // Source seconds the clip's effects are told: 0 for a still, else speed × local + in-point.
    static double effectSourceTime(const Clip& clip, const Project& project, double local);
    // The clip's opacity at local time with its fades, not clamped; the fade out ends at the start
    // of the clip's last frame (frameLength seconds before its end), which is black.
    static double opacity(const Clip& clip, double local, double frameLength);

    // Clips whose last video frame is kept.
    std::size_t lastFrameCount() const;
    StillCache& stills() { return stills_; }
    CoverageCache& masks() { return masks_; }
    TitleImages& titles() { return titles_; }

private:
    // *fitted: the fresh opaque source frame and the rectangle its fit fills, when that is the picture.
    std::optional<Image> picture(const Clip& clip, double local, const Project& project, QSize size,
        const FrameRenderer::Source& source, bool& opaque, std::optional<Placement>* fitted = nullptr);
    Image effects(const Clip& clip, Image picture, double local, const Project& project, QSize size) const;
    // Keeps last frames only of clips in the project being drawn; runs once per new project value.
    void forgetClipsOutside(const Project& project);
    // Drops the last frames of clips drawn nowhere near composition time t.
    void forgetClipsAwayFrom(double t);

    // A clip's last fitted 8-bit frame and the stretch of composition time it was drawn over: the
    // clip's own range, widened to the latest time it was drawn at (an outgoing clip is drawn past
    // its end under the next clip's transition).
    struct LastFrame {
        Image image;
        double from = 0;
        double until = 0;
    };

    EffectHooks hooks_;
    Drawing drawing_;
    StillCache stills_;
    TitleImages titles_;
    CoverageCache masks_; // the clips' masks, shared by the frames in flight
    mutable std::mutex lastLock_;
    QHash<QUuid, LastFrame> lastFrame_;
    const Project* lastProject_ = nullptr;
};

} // namespace tx
