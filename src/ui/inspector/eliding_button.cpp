/*
 * Takes the style's margins as the size hint less the width of the whole text, then uses them to
 * shorten the label while painting and to allow a narrower minimum, leaving text() untouched.
 */
#include "ui/inspector/eliding_button.h"

#include "ui/theme/tfonts.h"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace tx {

ElidingButton::ElidingButton(const QString& text, QWidget* parent)
    : QPushButton(text, parent)
{
    setFlat(true);
    setFont(TFonts::body(10.5));
    setCursor(Qt::PointingHandCursor);
    setToolTip(text);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

int ElidingButton::textRoom() const
{
    // What the style adds around the text of a button whose whole text fits.
    const int margins = sizeHint().width() - fontMetrics().horizontalAdvance(text());
    // With a hint of 100 and a text 80 wide the margins are 20, so a width of 70 leaves 50; below
    // 20 the room is 0.
    return std::max(0, width() - margins);
}

QString ElidingButton::shownText() const
{
    return fontMetrics().elidedText(text(), Qt::ElideRight, textRoom());
}

QSize ElidingButton::minimumSizeHint() const
{
    // Room for the first letters and the ellipsis.
    const QSize whole = sizeHint();
    const int margins = whole.width() - fontMetrics().horizontalAdvance(text());
    const int least = margins + fontMetrics().horizontalAdvance(text().left(3) + QChar(0x2026));
    // For a very short text the ellipsis would make this wider than the whole button, so the full
    // width caps it.
    return {std::min(whole.width(), least), whole.height()};
}

void ElidingButton::paintEvent(QPaintEvent*)
{
    QStylePainter p(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text = shownText();
    p.drawControl(QStyle::CE_PushButton, option);
}

} // namespace tx
