/*
 * Stacks a header row over a content widget and shows or hides that content. The header holds the
 * open flag; header clicks and setOpen() both end in showContent(), which either switches at once
 * or animates the content's maximum height. At most one animation is current, and animation_ is
 * null when none runs.
 */
#include "ui/kit/group2.h"

#include "ui/kit/disclosure.h"
#include "ui/kit/label2.h"
#include "ui/theme/spacing.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace tx {

Group2::Group2(
    const QString& title, const Look& look, QWidget* content, bool open, QWidget* trailing, QWidget* parent)
    : QWidget(parent)
    , look_(look)
    , header_(new Disclosure(title, open, look))
    , content_(content)
    , trailing_(trailing)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(Margins::panel);
    column->setSpacing(Spacing::group);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(Margins::none);
    row->addWidget(header_, 0, Qt::AlignVCenter);
    row->addStretch(1);
    if (trailing_)
        row->addWidget(trailing_, 0, Qt::AlignVCenter);
    column->addLayout(row);
    if (content_) {
        column->addWidget(content_);
        // A group that is created closed starts with its content hidden, with no animation and no
        // toggled signal.
        content_->setVisible(open);
    }
    connect(header_, &QAbstractButton::clicked, this, [this] {
        // The header has already flipped its own flag.
        showContent(header_->isOpen(), isVisible());
        emit toggled(header_->isOpen());
    });
}

void Group2::setLook(const Look& look)
{
    look_ = look;
    update();
}

QString Group2::title() const
{
    return header_->label()->text();
}

void Group2::setTitle(const QString& title)
{
    if (title == this->title())
        return;
    header_->label()->setText(title);
    header_->setAccessibleName(title);
    // The header's size hint depends on the caption's width, so the layout has to ask for it
    // again.
    header_->updateGeometry();
}

bool Group2::isOpen() const
{
    return header_->isOpen();
}

void Group2::setOpen(bool open)
{
    if (open == isOpen())
        return;
    // The flag is set before toggled is emitted, so a slot that calls isOpen() gets the new state.
    header_->setOpen(open);
    showContent(open, false);
    emit toggled(open);
}

void Group2::showContent(bool open, bool animated)
{
    if (!content_)
        return;
    // A click during an animation continues from the height reached: content that was closing and
    // is 40 pixels high reopens from 40, not from 0. This has to be read before the animation is
    // dropped.
    const int from = animation_ ? animation_->currentValue().toInt() : (open ? 0 : content_->height());
    if (animation_) {
        // Stopping before the end does not emit finished, so the handler of the dropped animation
        // cannot hide or show the content later.
        animation_->stop();
        animation_->deleteLater();
        animation_ = nullptr;
    }
    // Removes the cap an interrupted animation may have left; otherwise an immediate opening would
    // stay cut off at that height.
    content_->setMaximumHeight(QWIDGETSIZE_MAX);
    if (!animated) {
        content_->setVisible(open);
        return;
    }
    const int to = open ? content_->sizeHint().height() : 0;
    // The cap is set before the content is shown, so an opening group does not flash at full
    // height. Content that is closing stays visible until the end.
    content_->setMaximumHeight(from);
    content_->setVisible(true);
    animation_ = new QVariantAnimation(this);
    animation_->setDuration(animationMs);
    // The standard ease-out curve: control points (0, 0) and (0.58, 1).
    QEasingCurve easeOut(QEasingCurve::BezierSpline);
    easeOut.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
    animation_->setEasingCurve(easeOut);
    animation_->setStartValue(from);
    animation_->setEndValue(to);
    // With the content as context object, the connection ends when the content is destroyed, so
    // the captured pointer is not used afterwards.
    connect(animation_, &QVariantAnimation::valueChanged, content_,
        [content = content_](const QVariant& h) { content->setMaximumHeight(h.toInt()); });
    // At the end the cap is lifted again so that the content can grow with its layout. Deletion is
    // deferred because the animation is still emitting this signal.
    connect(animation_, &QVariantAnimation::finished, this, [this, open] {
        content_->setMaximumHeight(QWIDGETSIZE_MAX);
        content_->setVisible(open);
        animation_->deleteLater();
        animation_ = nullptr;
    });
    animation_->start();
}

void Group2::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(QRectF(rect()), 8, 8);
    QColor fill = look_.well;
    fill.setAlphaF(0.7f);
    p.fillPath(box, fill);
}

} // namespace tx
