/*
 * Answers each request before startRequest() returns, with the first source frame found in the
 * order of the request's track IDs. A frame of the output's size is copied, another is scaled and
 * centred, and with none the picture is plain black.
 */
#include "platform/media/default_video_compositor.h"

#include "platform/media/asynchronous_video_composition_request.h"
#include "platform/media/video_render_context.h"

#include <QPainter>
#include <cstring>

namespace tx {

void DefaultVideoCompositor::renderContextChanged(std::shared_ptr<VideoRenderContext> context)
{
    std::lock_guard lock(mutex_);
    context_ = std::move(context);
}

void DefaultVideoCompositor::startRequest(std::shared_ptr<AsynchronousVideoCompositionRequest> request)
{
    std::shared_ptr<VideoRenderContext> ctx;
    {
        std::lock_guard lock(mutex_);
        // The copy keeps this context alive if it is replaced meanwhile, and lets the drawing run
        // without the mutex.
        ctx = context_;
    }
    if (!ctx) {
        request->finish(MediaError::make(MediaError::invalidArgument, QStringLiteral("No render context.")));
        return;
    }
    auto out = ctx->newPixelBuffer();
    PixelBufferRef src;
    for (auto id : request->sourceTrackIDs())
        if ((src = request->sourceFrame(id)))
            break;
    if (src && src->size() == out->size()) {
        for (int y = 0; y < out->height(); ++y)
            std::memcpy(out->row(y), src->row(y), std::size_t(out->width()) * 4);
    } else {
        out->fill(0xff000000u);
        if (src) {
            QImage dst = out->wrap();
            QPainter p(&dst);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            // A 1440x1080 source in a 1920x1080 picture stays 1440x1080 and starts at x = 240,
            // leaving black on both sides.
            const QSize fitted = src->size().scaled(out->size(), Qt::KeepAspectRatio);
            const QRect r(
                QPoint((out->width() - fitted.width()) / 2, (out->height() - fitted.height()) / 2), fitted);
            p.drawImage(r, src->wrap());
        }
    }
    request->finish(std::move(out));
}

} // namespace tx
