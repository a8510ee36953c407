/*
 * Paints the plate behind a group of controls. paintEvent() reads brightness and contrast from the
 * settings hub, lets face() build the surface as an image, draws it clipped to the rounded shape
 * and then strokes the edge and adds the screws. face() needs no widget: its four-argument form
 * renders a carbon weave on the spot, while painting hands in a weave that is already drawn, or a
 * null one, and requests the missing weave with a callback that repaints.
 */
#include "ui/kit/panel.h"

#include "ui/kit/screw.h"
#include "ui/kit/weave.h"
#include "ui/theme/settings_hub.h"
#include "ui/theme/spacing.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <cmath>

namespace tx {

Panel::Panel(const Look& look, double padding, bool screws, QWidget* parent)
    : QWidget(parent)
    , look_(look)
    , screws_(screws)
    , layout_(new QVBoxLayout(this))
    , hub_(&SettingsHub::shared())
{
    const int pad = int(std::lround(padding));
    layout_->setContentsMargins(Margins::even(pad));
    layout_->setSpacing(Spacing::group);
}

void Panel::setLook(const Look& look)
{
    look_ = look;
    update();
}

int Panel::brushedLineCount(int height)
{
    // Rounds up, because row 0 carries a line: height 5 gives 3 lines (y = 0, 2, 4), height 4
    // gives 2.
    return height <= 0 ? 0 : (height + 1) / 2;
}

double Panel::brushedLineOpacity(int index)
{
    // 7919 leaves 2 when divided by 13, so the levels run 0, 2, 4 … 12, 1, 3 … and repeat after 13
    // lines. Index 1 gives 0.02 + 2 × 0.025 / 13, about 0.024. Nothing is random, so the grain
    // stays still from one repaint to the next.
    return 0.02 + double((index * 7919) % 13) * 0.025 / 13.0;
}

QImage Panel::face(QSize size, const Look& look, double brightness, double contrast)
{
    return face(size, look, brightness, contrast, look.carbon ? Weave::render(size) : QImage());
}

QImage Panel::face(QSize size, const Look& look, double brightness, double contrast, const QImage& weave)
{
    if (size.isEmpty())
        return {};
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    {
        // The painter lives in its own block so that it has ended before the pixels are rewritten
        // below or the image is returned.
        QPainter p(&img);
        if (look.carbon) {
            if (weave.isNull())
                p.fillRect(img.rect(), Weave::ground());
            else
                p.drawImage(0, 0, weave);
        } else {
            QLinearGradient base(0, 0, 0, size.height());
            base.setColorAt(0, look.panelTop);
            base.setColorAt(1, look.panelBottom);
            p.fillRect(img.rect(), base);
            const int lines = brushedLineCount(size.height());
            for (int i = 0; i < lines; ++i) {
                QColor white(255, 255, 255);
                white.setAlphaF(float(brushedLineOpacity(i)));
                p.fillRect(QRectF(0, 2 * i, size.width(), 1), white);
            }
        }
        QLinearGradient shade(0, 0, 0, size.height());
        shade.setColorAt(0, QColor::fromRgbF(1, 1, 1, 0.07f));
        shade.setColorAt(0.5, QColor::fromRgbF(0, 0, 0, 0));
        shade.setColorAt(1, QColor::fromRgbF(0, 0, 0, look.dark ? 0.2f : 0.05f));
        p.fillRect(img.rect(), shade);
    }
    if (brightness == 0 && contrast == 1)
        return img;
    // Per channel on 0...1: x + brightness, then (x − 0.5) × contrast + 0.5. The face is opaque, so
    // premultiplied and straight values are the same.
    std::array<uchar, 256> lut {};
    for (int v = 0; v < 256; ++v) {
        const double x = (v / 255.0 + brightness - 0.5) * contrast + 0.5;
        // The clamp keeps the result inside a byte. With brightness 0.1 and contrast 1.2, 200
        // becomes 245, while 230 would pass 1 and stops at 255.
        lut[size_t(v)] = uchar(std::lround(std::clamp(x, 0.0, 1.0) * 255.0));
    }
    for (int y = 0; y < img.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const QRgb px = row[x];
            row[x]
                = qRgba(lut[size_t(qRed(px))], lut[size_t(qGreen(px))], lut[size_t(qBlue(px))], qAlpha(px));
        }
    }
    return img;
}

void Panel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    QPainterPath shape;
    shape.addRoundedRect(bounds, cornerRadius, cornerRadius);

    // hub_ turns null when the hub is destroyed or none is set; the neutral 0 and 1 then leave the
    // face unadjusted.
    const double brightness = hub_ ? hub_->panelBrightness() : 0.0;
    const double contrast = hub_ ? hub_->panelContrast() : 1.0;
    p.save();
    p.setClipPath(shape);
    QImage weave;
    if (look_.carbon) {
        // Until the worker has drawn this size's weave the face shows its plain ground.
        weave = Weave::ready(size());
        if (weave.isNull())
            Weave::request(size(), this, [this] { update(); });
    }
    p.drawImage(0, 0, face(size(), look_, brightness, contrast, weave));
    p.restore();

    // The edge and the screws lie outside the adjusted face.
    QPainterPath edge;
    // A pen one point wide straddles its path, so the half-point inset puts the whole stroke
    // inside the widget instead of losing its outer half.
    edge.addRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
    QLinearGradient edgeShade(0, 0, 0, height());
    edgeShade.setColorAt(0, QColor::fromRgbF(1, 1, 1, 0.18f));
    edgeShade.setColorAt(1, QColor::fromRgbF(0, 0, 0, 0.6f));
    p.strokePath(edge, QPen(QBrush(edgeShade), 1));

    if (screws_) {
        Screw::paint(p, QPointF(screwInset, screwInset));
        Screw::paint(p, QPointF(width() - screwInset - Screw::size, screwInset));
    }
}

} // namespace tx
