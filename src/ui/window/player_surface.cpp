#include "ui/window/player_surface.h"

#include "platform/media/player.h"

#include <QPainter>
#include <QPointer>

namespace tx {

PlayerSurface::PlayerSurface(std::shared_ptr<Player> player, QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setPlayer(std::move(player));
}

PlayerSurface::~PlayerSurface()
{
    if (player_ && sink_)
        player_->removeFrameSink(sink_);
}

void PlayerSurface::setPlayer(std::shared_ptr<Player> player)
{
    if (player == player_)
        return;
    if (player_ && sink_)
        player_->removeFrameSink(sink_);
    sink_ = 0;
    player_ = std::move(player);
    if (player_) {
        QPointer<PlayerSurface> self(this);
        sink_ = player_->addFrameSink([self](const PlayerFrame& frame) {
            if (self)
                self->setFrame(frame);
        });
    }
}

void PlayerSurface::setFrame(const PlayerFrame& frame)
{
    frame_ = frame;
    update();
}

void PlayerSurface::setSafeFrame(bool on)
{
    safe_ = on;
    update();
}

QRectF PlayerSurface::aspectFit(const QRectF& area, double aspect)
{
    if (!(aspect > 0) || area.isEmpty())
        return area;
    double w = area.width();
    double h = w / aspect;
    if (h > area.height()) {
        h = area.height();
        w = h * aspect;
    }
    return QRectF(area.center().x() - w / 2, area.center().y() - h / 2, w, h);
}

QRectF PlayerSurface::safeRect(const QRectF& surface)
{
    const double w = surface.width() * 0.9;
    const double h = surface.height() * 0.9;
    return QRectF(surface.center().x() - w / 2, surface.center().y() - h / 2, w, h);
}

void PlayerSurface::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRectF bounds = rect();
    p.fillRect(bounds, Qt::black);
    if (frame_ && frame_->buffer) {
        const PixelBuffer& buffer = *frame_->buffer;
        const QImage picture = buffer.wrap(); // valid while frame_ holds the buffer
        const QRectF target = aspectFit(bounds, double(buffer.width()) / std::max(1, buffer.height()));
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(target, picture);
    }
    if (safe_) {
        QPen pen(QColor(255, 255, 255, int(0.35 * 255 + 0.5)), 1.0, Qt::CustomDashLine, Qt::FlatCap,
            Qt::MiterJoin);
        pen.setDashPattern({6.0, 4.0}); // in pen widths: 6 points drawn, 4 skipped
        pen.setMiterLimit(10);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawRect(safeRect(bounds));
    }
}

} // namespace tx
