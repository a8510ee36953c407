// The frame renderer: the project's background, then every visible video track from the bottom
// up, each clip on screen drawn as a layer (ClipLayer), clips that start with a transition drawn
// through their transition engine, each layer combined with what lies below by its blend mode.
// Returns a recipe cropped to the frame; the compositor renders it. A frame that is one opaque
// source frame with another only scaled and moved over it comes marked as a picture in picture
// (PictureInPictureNode), so that the compositor can have it made from the frames' YUV samples.
// Render threads, several frames at once: it reads its arguments, the hooks (immutable) and the
// clip layer's caches.
#pragma once

#include "model/blend_mode.h"
#include "render/clip_layer.h"
#include "render/frame_renderer.h"

#include <QMap>
#include <memory>

namespace tx {

class LayerStackRenderer : public FrameRenderer {
public:
    // A transition engine by identifier: (from, to, progress 0…1, size, parameters) to the mixed
    // picture; none when the identifier is not in the catalogue (the clip is drawn plainly).
    using TransitionHook = std::function<std::optional<Image>(const QString& engine, const Image& from,
        const Image& to, double progress, QSize size, const QMap<QString, double>& params)>;

    // Clips whose ends lie closer than this (seconds) are adjacent for a transition.
    static constexpr double kAdjacency = 0.05;

    explicit LayerStackRenderer(ClipLayer::EffectHooks effects = {}, TransitionHook transitions = {},
        ClipLayer::Drawing drawing = ClipLayer::Drawing::anyOrder);

    Image render(const Project& project, double t, QSize size, const Source& source) const override;
    // The same hooks with a clip layer of its own, which draws forward (ClipLayer::Drawing).
    std::shared_ptr<const FrameRenderer> withOwnCaches() const override;

    // The layer over `below` in the mode. The blend filters weight the layer by its alpha
    // themselves, so their output is used as it is.
    static Image composite(const Image& layer, const Image& below, BlendMode mode);

    ClipLayer& clipLayer() const { return *layers_; }

private:
    ClipLayer::EffectHooks effects_;
    std::unique_ptr<ClipLayer> layers_; // its caches change under their own locks
    TransitionHook transitions_;
};

} // namespace tx
