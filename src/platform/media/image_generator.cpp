#include "platform/media/image_generator.h"

#include "platform/media/asset.h"
#include "platform/media/video_composition_renderer.h"

#include <QTransform>

namespace tx {

ImageGenerator::ImageGenerator(std::shared_ptr<const Composition> composition)
    : composition_(std::move(composition))
{
}

ImageGenerator::ImageGenerator(const std::shared_ptr<Asset>& asset)
{
    auto comp = std::make_shared<Composition>();
    if (asset && asset->load()) {
        auto video = asset->tracks(MediaType::video);
        if (!video.empty()) {
            auto* t = comp->addMutableTrack(MediaType::video);
            t->insertTimeRange(video[0].timeRange, video[0], MediaTime::zero());
        }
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
    maximumSize_ = size;
}
void ImageGenerator::setAppliesPreferredTrackTransform(bool apply)
{
    appliesTransform_ = apply;
}

void ImageGenerator::ensureRenderer()
{
    if (renderer_)
        return;
    VideoComposition vc;
    if (videoComposition_) {
        vc = *videoComposition_;
    } else {
        // Show the first video track at its own size and rate.
        std::vector<std::int32_t> ids;
        for (const auto* t : composition_->tracks(MediaType::video)) {
            ids.push_back(t->trackID());
            if (vc.renderSize.isEmpty())
                for (const auto& s : t->segments())
                    if (s.asset)
                        if (auto at = s.asset->track(s.sourceTrackID)) {
                            vc.renderSize = at->naturalSize.toSize();
                            if (at->nominalFrameRate > 0)
                                vc.frameDuration = MediaTime::fromSeconds(1.0 / at->nominalFrameRate, 600000);
                            break;
                        }
        }
        if (vc.renderSize.isEmpty())
            vc.renderSize = QSize(16, 16);
        vc.instructions.push_back(std::make_shared<VideoCompositionInstruction>(
            TimeRange {MediaTime::zero(), composition_->duration()}, ids));
    }
    renderer_ = std::make_unique<VideoCompositionRenderer>(composition_, vc, 2);
}

QImage ImageGenerator::copyImage(MediaTime t, MediaTime* actualTime, MediaError* error)
{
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
