#include "ui/kit/weave.h"

#include "ui/theme/look.h"

#include <QLinearGradient>
#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <utility>

namespace tx::Weave {

namespace {

QImage draw(QSize size)
{
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Look::c(0x18191B));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    for (int r = 0; 8 * r < size.height(); ++r) {
        for (int c = 0; 8 * c < size.width(); ++c) {
            const bool horizontal = (r + c) % 2 == 0;
            const QRectF bar(8 * c + 0.5, 8 * r + 0.5, horizontal ? 7 : 3, horizontal ? 3 : 7);
            QLinearGradient g(bar.topLeft(), bar.bottomRight());
            g.setColorAt(0, QColor(255, 255, 255, 26));
            g.setColorAt(1, QColor(0, 0, 0, 77));
            QPainterPath path;
            path.addRoundedRect(bar, 1.5, 1.5);
            p.fillPath(path, g);
        }
    }
    return img;
}

} // namespace

QImage render(QSize size)
{
    if (size.isEmpty())
        return {};
    // Main thread: panels paint there. A handful of sizes covers a window's panels.
    static QList<std::pair<QSize, QImage>> cache;
    for (const auto& [s, img] : cache)
        if (s == size)
            return img;
    QImage img = draw(size);
    cache.prepend({size, img});
    if (cache.size() > 16)
        cache.removeLast();
    return img;
}

} // namespace tx::Weave
