#include "ui/captions/caption_style_tile.h"

#include "ui/theme/tfonts.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace tx {

namespace {

constexpr double sampleHeight = 58;
constexpr double nameHeight = 20;

QColor colour(const RGBA& c)
{
    return QColor::fromRgbF(float(c.r), float(c.g), float(c.b), float(c.a));
}

} // namespace

CaptionStyleTile::CaptionStyleTile(const Captions::Style& style, const Look& look, QWidget* parent)
    : QAbstractButton(parent)
    , style_(style)
    , look_(look)
{
    setToolTip(style.name);
    setAccessibleName(style.name);
    setCursor(Qt::PointingHandCursor);
}

void CaptionStyleTile::setSelected(bool selected)
{
    selected_ = selected;
    update();
}

QSize CaptionStyleTile::sizeHint() const
{
    return QSize(125, int(sampleHeight + nameHeight + 12));
}

void CaptionStyleTile::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    QColor fill = selected_ ? look_.accent : QColor(0, 0, 0);
    fill.setAlphaF(selected_ ? 0.22f : 0.2f);
    QColor border = selected_ ? look_.accent : QColor(128, 128, 128);
    if (!selected_)
        border.setAlphaF(0.3f);
    p.setPen(QPen(border, selected_ ? 2 : 1));
    p.setBrush(fill);
    p.drawRoundedRect(r, 8, 8);

    const QRectF sample(r.left() + 4, r.top() + 4, r.width() - 8, sampleHeight);
    QPainterPath clip;
    clip.addRoundedRect(sample, 6, 6);
    p.save();
    p.setClipPath(clip);
    QLinearGradient ground(sample.topLeft(), sample.bottomRight());
    ground.setColorAt(0, QColor(0x3A, 0x45, 0x5C));
    ground.setColorAt(1, QColor(0x15, 0x18, 0x22));
    p.fillRect(sample, ground);
    QFont font = TFonts::body(13, style_.weight > 0.65 ? QFont::Bold : QFont::Normal);
    p.setFont(font);
    const QString words = style_.uppercase ? QStringLiteral("SAY IT") : QStringLiteral("Say it");
    const QRectF textRect = p.fontMetrics().boundingRect(words).toRectF().adjusted(-6, -2, 6, 2);
    const QRectF placed(sample.center().x() - textRect.width() / 2,
        sample.center().y() - textRect.height() / 2, textRect.width(), textRect.height());
    if (style_.background) {
        p.setPen(Qt::NoPen);
        p.setBrush(colour(*style_.background));
        p.drawRoundedRect(placed, 3, 3);
    }
    p.setPen(colour(style_.color));
    p.drawText(placed, Qt::AlignCenter, words);
    p.restore();

    p.setPen(look_.text);
    p.setFont(TFonts::body(11, QFont::Black));
    p.drawText(QRectF(r.left(), sample.bottom() + 2, r.width(), nameHeight), Qt::AlignCenter, style_.name);
}

} // namespace tx
