/*
 * Shows the latest preview frame, fitted into the widget over black. A sink registered with the
 * player hands frames to setFrame(), which stores the frame and asks for a repaint; paintEvent()
 * draws from what is stored. sink_ belongs to player_, so the registration is removed before
 * another player is taken or the surface is destroyed.
 */
#include "ui/window/player_surface.h"

#include <QPainter>
#include <QPointer>

namespace tx {

PlayerSurface::PlayerSurface(PreviewPlayer* player, QWidget* parent)
    : QWidget(parent)
{
    // Qt no longer clears the background, so paintEvent() must cover the whole widget; its black
    // fill does that.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setPlayer(player);
}

PlayerSurface::~PlayerSurface()
{
    if (player_ && sink_)
        player_->removeFrameSink(sink_);
}

void PlayerSurface::setPlayer(PreviewPlayer* player)
{
    if (player == player_)
        return;
    if (player_ && sink_)
        player_->removeFrameSink(sink_);
    sink_ = 0;
    player_ = player;
    if (player_) {
        // The guarded pointer turns a call that comes after the surface's destruction into a
        // no-op.
        QPointer<PlayerSurface> self(this);
        sink_ = player_->addFrameSink([self](const PreviewFrame& frame) {
            if (self)
                self->setFrame(frame);
        });
    }
}

void PlayerSurface::setFrame(const PreviewFrame& frame)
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
    // Written as a negation so that a NaN aspect is caught along with zero and negative ones.
    if (!(aspect > 0) || area.isEmpty())
        return area;
    double w = area.width();
    double h = w / aspect;
    // Full width is tried first. In a 400 by 400 area, aspect 2 gives 400 by 200 and fits; aspect
    // 0.5 gives a height of 800, so the height becomes 400 and the width 200.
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
    if (frame_ && !frame_->isNull()) {
        // Shares the frame's pixels, which frame_ keeps alive and unchanged while this paints.
        const QImage picture(frame_->bits, frame_->width, frame_->height, frame_->bytesPerRow,
            QImage::Format_ARGB32_Premultiplied);
        const QRectF target = aspectFit(bounds, double(frame_->width) / frame_->height);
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
