/*
 * Draws a chevron beside a child label and flips an open flag on each click. The flag selects the
 * chevron's icon name, and the label's size hint drives both the button's own hint and the label's
 * placement.
 */
#include "ui/kit/disclosure.h"

#include "ui/kit/icon_painter.h"
#include "ui/kit/label2.h"

#include <QPainter>

namespace tx {

namespace {

constexpr double chevronSize = 9; // points, not scaled with the interface
constexpr int spacing = 5;

} // namespace

Disclosure::Disclosure(const QString& title, bool open, const Look& look, QWidget* parent)
    : QAbstractButton(parent)
    , open_(open)
    , look_(look)
    , label_(new Label2(title, look, 9.5, this))
{
    label_->setAttribute(Qt::WA_TransparentForMouseEvents); // clicks on the caption toggle too
    setAccessibleName(title);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Connected in the constructor, so this slot runs before slots connected later to clicked;
    // Group2 relies on finding the flag already flipped.
    connect(this, &QAbstractButton::clicked, this, [this] { setOpen(!open_); });
}

void Disclosure::setLook(const Look& look)
{
    look_ = look;
    update();
}

// Emits no signal of its own, so a caller that sets the flag from code must announce the change
// itself, as Group2::setOpen() does.
void Disclosure::setOpen(bool open)
{
    if (open == open_)
        return;
    open_ = open;
    update();
}

QString Disclosure::chevron() const
{
    return open_ ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right");
}

QSize Disclosure::sizeHint() const
{
    const QSize l = label_->sizeHint();
    // The caption starts at x = 9 + 5 = 14, the same offset that resizeEvent() uses; change both
    // together.
    return QSize(int(chevronSize) + spacing + l.width(), std::max(l.height(), 12));
}

void Disclosure::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    const QSize l = label_->sizeHint();
    label_->setGeometry(
        int(chevronSize) + spacing, std::max(0, (height() - l.height()) / 2), l.width(), l.height());
}

void Disclosure::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    IconPainter::paint(
        p, QRectF(0, (height() - chevronSize) / 2, chevronSize, chevronSize), chevron(), look_.soft);
}

} // namespace tx
