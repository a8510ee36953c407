/*
 * Paints a media card from the list model's roles and gives the size it needs. The picture or its
 * symbol and the badges are drawn inside a rounded clip, then the clip is lifted for the name and
 * the selection ring. cardHeight() and paint() measure the name with the same font and the same 4
 * point gap, so a change to one must be made in the other.
 */
#include "ui/browser/media_card_delegate.h"

#include "browser/media_list_model.h"
#include "ui/kit/icon_painter.h"
#include "ui/theme/tfonts.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace tx {

MediaCardDelegate::MediaCardDelegate(const Look& look, QObject* parent)
    : QStyledItemDelegate(parent)
    , look_(look)
{
}

int MediaCardDelegate::cardHeight()
{
    // Rounded up so that a fractional line height isn't cut: 78 + 4 + 13.2 = 95.2 gives 96.
    return int(std::ceil(pictureHeight + 4 + QFontMetricsF(TFonts::body(11, QFont::DemiBold)).height()));
}

QSize MediaCardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return {std::max(int(minColumn), option.rect.width()), cardHeight()};
}

void MediaCardDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QRectF cell = option.rect;
    const QRectF picture(cell.left(), cell.top(), cell.width(), pictureHeight);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(picture, 5, 5);
    p->setClipPath(clip);
    p->fillRect(picture, Qt::black);
    const QImage thumb = index.data(MediaListModel::thumbRole).value<QImage>();
    if (!thumb.isNull()) {
        // Scaled to fill, aspect kept, the overflow cut off.
        const double scale = std::max(picture.width() / thumb.width(), picture.height() / thumb.height());
        // The larger ratio fills both sides. A 160 x 90 thumbnail in a 140 x 78 picture has ratios
        // 0.875 and 0.867, so 0.875 is used: the part shown is 160 x 89.1, and about 0.4 is cut
        // off above and below.
        const QSizeF shown(picture.width() / scale, picture.height() / scale);
        const QRectF source(
            QPointF((thumb.width() - shown.width()) / 2, (thumb.height() - shown.height()) / 2), shown);
        p->drawImage(picture, thumb, source);
    } else {
        const bool video = index.data(MediaListModel::hasVideoRole).toBool();
        IconPainter::paint(*p, QRectF(picture.center() - QPointF(14, 14), QSizeF(28, 28)),
            video ? QStringLiteral("film") : QStringLiteral("waveform"), look_.muted);
    }

    // The duration at the bottom trailing corner.
    const QFont lcd = TFonts::lcd(10);
    const QString duration = index.data(MediaListModel::durationRole).toString();
    const QFontMetricsF lm(lcd);
    const QSizeF badge(lm.horizontalAdvance(duration) + 6, lm.height() + 6);
    // The badge is 6 larger than its text each way, which leaves 3 around it, and it stands 3 in
    // from the picture's right and bottom edges.
    const QRectF badgeRect(picture.right() - 3 - badge.width(), picture.bottom() - 3 - badge.height(),
        badge.width(), badge.height());
    p->fillRect(badgeRect, QColor(0, 0, 0, int(0.65 * 255)));
    p->setFont(lcd);
    p->setPen(Qt::white);
    p->drawText(badgeRect, Qt::AlignCenter, duration);

    if (index.data(MediaListModel::offlineRole).toBool()) {
        const QFont f = TFonts::body(9, QFont::Black);
        const QFontMetricsF fm(f);
        const QString text = QStringLiteral("OFFLINE");
        const QRectF r(
            picture.left() + 4, picture.top() + 4, fm.horizontalAdvance(text) + 10, fm.height() + 4);
        p->setPen(Qt::NoPen);
        p->setBrush(Look::c(0xC0202E));
        p->drawRoundedRect(r, r.height() / 2, r.height() / 2);
        p->setFont(f);
        p->setPen(Qt::white);
        p->drawText(r, Qt::AlignCenter, text);
    }
    // The name lies below the picture, outside the clip, and would not appear with the clip still
    // on.
    p->setClipping(false);

    const QFont nameFont = TFonts::body(11, QFont::DemiBold);
    const QFontMetricsF nm(nameFont);
    const QRectF nameRect(cell.left(), picture.bottom() + 4, cell.width(), nm.height());
    p->setFont(nameFont);
    p->setPen(look_.text);
    p->drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter,
        nm.elidedText(index.data(MediaListModel::nameRole).toString(), Qt::ElideRight, nameRect.width()));
    if (option.state & QStyle::State_Selected) {
        p->setPen(QPen(look_.accent, 1.5));
        p->setBrush(Qt::NoBrush);
        // Moved in by half the pen's 1.5 width, so the whole stroke falls inside the picture and
        // not on the neighbouring gap.
        p->drawRoundedRect(picture.adjusted(0.75, 0.75, -0.75, -0.75), 5, 5);
    }
    // The view paints its other cards with the same painter, so the pen, brush, font and clip must
    // not leak out.
    p->restore();
}

} // namespace tx
