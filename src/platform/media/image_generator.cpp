#include "platform/media/image_generator.h"

#include "platform/media/asset.h"
#include "platform/media/default_video_composition.h"
#include "platform/media/video_composition_renderer.h"

#include <QFileInfo>
#include <QTransform>
#include <cmath>

namespace tx {

ImageGenerator::ImageGenerator(std::shared_ptr<const Composition> composition)
    : composition_(std::move(composition))
{
}

ImageGenerator::ImageGenerator(const std::shared_ptr<Asset>& asset)
{
    auto comp = std::make_shared<Composition>();
    MediaError err;
    if (!asset) {
        sourceError_ = MediaError::make(MediaError::invalidArgument, QStringLiteral("There's no media."));
    } else if (!asset->load(&err)) {
        sourceError_ = err;
    } else if (auto video = asset->tracks(MediaType::video); video.empty()) {
        sourceError_ = MediaError::make(MediaError::invalidArgument,
            QStringLiteral("%1 has no picture.").arg(QFileInfo(asset->path()).fileName()));
    } else {
        auto* t = comp->addMutableTrack(MediaType::video);
        t->insertTimeRange(video[0].timeRange, video[0], MediaTime::zero());
    }
    composition_ = std::move(comp);
}

ImageGenerator::~ImageGenerator() = default;

void ImageGenerator::setVideoComposition(std::optional<VideoComposition> vc)
{
    videoComposition_ = std::move(vc);
    renderer_.reset();
}

void ImageGenerator::setMaximumSize(QSize size)
{
    if (size == maximumSize_)
        return;
    maximumSize_ = size;
    if (!videoComposition_)
        renderer_.reset(); // its render size follows the maximum size
}
void ImageGenerator::setAppliesPreferredTrackTransform(bool apply)
{
    appliesTransform_ = apply;
}

void ImageGenerator::ensureRenderer()
{
    if (renderer_)
        return;
    if (videoComposition_) {
        renderer_ = std::make_unique<VideoCompositionRenderer>(composition_, *videoComposition_, 2);
        return;
    }
    // Show the video tracks at their own size and rate, or, under a maximum size, straight at the
    // size asked for: large pictures are converted to it when decoded, never drawn full size.
    VideoComposition vc = defaultVideoComposition(*composition_, QSize(16, 16));
    QSize decodeLimit;
    if (maximumSize_.isValid() && !maximumSize_.isEmpty()) {
        // The maximum applies to the upright picture: a quarter turn swaps the box.
        QSize box = maximumSize_;
        if (appliesTransform_)
            if (auto at = firstVideoSource(*composition_))
                if (std::abs(at->preferredTransform.b) > std::abs(at->preferredTransform.a))
                    box.transpose();
        if (vc.renderSize.width() > box.width() || vc.renderSize.height() > box.height()) {
            vc.renderSize = vc.renderSize.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
            decodeLimit = vc.renderSize;
        }
    }
    renderer_ = std::make_unique<VideoCompositionRenderer>(composition_, vc, 2, decodeLimit);
}

QImage ImageGenerator::copyImage(MediaTime t, MediaTime* actualTime, MediaError* error)
{
    if (sourceError_) {
        // The asset's own reason, not a consequence of having nothing to draw.
        if (error)
            *error = *sourceError_;
        return {};
    }
    ensureRenderer();
    auto result = renderer_->renderFrame(t);
    if (result.outcome != AsynchronousVideoCompositionRequest::Outcome::composed || !result.buffer) {
        if (error)
            *error = result.error.value_or(MediaError::make(
                MediaError::decodeFailed, QStringLiteral("No picture could be made at that time.")));
        return {};
    }
    if (actualTime)
        *actualTime = t;
    QImage image = result.buffer->toImage();
    if (appliesTransform_ && !videoComposition_) {
        // The display transform of the track that shows at t (rotation and mirroring only).
        for (const auto* tr : composition_->tracks(MediaType::video))
            if (auto m = tr->map(t))
                if (auto at = m->asset->track(m->sourceTrackID)) {
                    const auto& x = at->preferredTransform;
                    if (!(x.a == 1 && x.b == 0 && x.c == 0 && x.d == 1))
                        image = image.transformed(QTransform(x.a, x.b, x.c, x.d, 0, 0));
                    break;
                }
    }
    if (maximumSize_.isValid() && !maximumSize_.isEmpty()
        && (image.width() > maximumSize_.width() || image.height() > maximumSize_.height()))
        image = image.scaled(maximumSize_, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

} // namespace tx
