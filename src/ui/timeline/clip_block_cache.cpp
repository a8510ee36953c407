#include "ui/timeline/clip_block_cache.h"

#include <QPaintDevice>
#include <QPainter>
#include <cmath>

namespace tx {

bool ClipBlockCache::fits(const QPainter& p, const QSizeF& size)
{
    // Only plain translations keep a picture's pixels on the device's pixels.
    return p.worldTransform().type() <= QTransform::TxTranslate && size.width() <= maxWidth
        && size.height() <= maxHeight && size.width() > 0 && size.height() > 0;
}

void ClipBlockCache::draw(QPainter& p, const Clip& clip, BlockLook look, QPointF topLeft,
    const std::function<void(QPainter&, const QRectF&)>& draw)
{
    // The block's position on the device decides its phase; the picture is copied to whole pixels.
    const QPointF device = topLeft + QPointF(p.worldTransform().dx(), p.worldTransform().dy());
    const QPointF whole(std::floor(device.x()), std::floor(device.y()));
    look.phase = device - whole;
    look.dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;

    auto it = entries_.find(clip.id);
    if (it == entries_.end() || it->look != look || it->clip != clip) {
        const int w = int(std::ceil(look.phase.x() + look.size.width())) + 2 * margin;
        const int h = int(std::ceil(look.phase.y() + look.size.height())) + 2 * margin;
        QImage picture(QSize(int(std::ceil(w * look.dpr)), int(std::ceil(h * look.dpr))),
            QImage::Format_ARGB32_Premultiplied);
        picture.setDevicePixelRatio(look.dpr);
        picture.fill(Qt::transparent);
        {
            QPainter q(&picture);
            q.setRenderHints(p.renderHints());
            draw(q, QRectF(QPointF(margin, margin) + look.phase, look.size));
        }
        ++made_;
        if (it != entries_.end())
            bytes_ -= it->picture.sizeInBytes();
        bytes_ += picture.sizeInBytes();
        entries_.insert(clip.id, Entry {clip, look, std::move(picture), paint_});
        trim(); // never drops a picture used in this paint, so the new one stays
        it = entries_.find(clip.id);
    }
    it->used = paint_;
    const double opacity = p.opacity(); // the picture holds the block's own opacity
    p.setOpacity(1);
    p.drawImage(whole - QPointF(margin, margin) - (device - topLeft), it->picture);
    p.setOpacity(opacity);
}

void ClipBlockCache::endPaint()
{
    ++paint_;
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (paint_ - it->used > keptPaints) {
            bytes_ -= it->picture.sizeInBytes();
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

void ClipBlockCache::trim()
{
    // Over budget: the least recently used pictures go first, never one used in this paint.
    while (bytes_ > byteBudget) {
        auto oldest = entries_.end();
        for (auto it = entries_.begin(); it != entries_.end(); ++it)
            if (it->used < paint_ && (oldest == entries_.end() || it->used < oldest->used))
                oldest = it;
        if (oldest == entries_.end())
            return;
        bytes_ -= oldest->picture.sizeInBytes();
        entries_.erase(oldest);
    }
}

void ClipBlockCache::clear()
{
    entries_.clear();
    bytes_ = 0;
}

} // namespace tx
