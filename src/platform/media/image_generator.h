// Pictures of a composition at given times, drawn through its video composition (or, without one,
// the first video track shown as it is), scaled down to fit a maximum size. Frames are exact (the
// frame on screen at the time asked for). Reuses its decoders across calls, so a scan through
// increasing times decodes each stretch once. One caller thread at a time.
#pragma once

#include "platform/media/composition.h"
#include "platform/media/media_error.h"
#include "platform/media/video_composition.h"

#include <QImage>
#include <QSize>
#include <memory>
#include <optional>

namespace tx {

class Asset;
class VideoCompositionRenderer;

class ImageGenerator {
public:
    explicit ImageGenerator(std::shared_ptr<const Composition> composition);
    // Pictures of an asset's first video track. An asset that fails to load, or has no picture,
    // makes every copyImage() fail with that reason.
    explicit ImageGenerator(const std::shared_ptr<Asset>& asset);
    ~ImageGenerator();

    void setVideoComposition(std::optional<VideoComposition> videoComposition);
    // Pictures larger than this are scaled down, keeping their aspect; empty: no limit. Without a
    // video composition they are decoded and drawn at that size directly.
    void setMaximumSize(QSize size);
    // Turn asset pictures upright with the track's display transform (no video composition only).
    void setAppliesPreferredTrackTransform(bool apply);

    // The picture at t (ARGB32 premultiplied); a null image and *error on failure. *actualTime
    // receives t.
    QImage copyImage(MediaTime t, MediaTime* actualTime = nullptr, MediaError* error = nullptr);

private:
    void ensureRenderer();

    std::shared_ptr<const Composition> composition_;
    std::optional<VideoComposition> videoComposition_;
    QSize maximumSize_;
    bool appliesTransform_ = false;
    std::unique_ptr<VideoCompositionRenderer> renderer_;
    std::optional<MediaError> sourceError_; // the asset could not be loaded or has no picture
};

} // namespace tx
