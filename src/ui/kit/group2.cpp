#include "ui/kit/group2.h"

#include "ui/kit/disclosure.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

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
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(8);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(header_, 0, Qt::AlignVCenter);
    row->addStretch(1);
    if (trailing_)
        row->addWidget(trailing_, 0, Qt::AlignVCenter);
    column->addLayout(row);
    if (content_) {
        column->addWidget(content_);
        content_->setVisible(open);
    }
    connect(header_, &QAbstractButton::clicked, this, [this] {
        // The header has already flipped its own flag.
        if (content_)
            content_->setVisible(header_->isOpen());
        emit toggled(header_->isOpen());
    });
}

void Group2::setLook(const Look& look)
{
    look_ = look;
    update();
}

bool Group2::isOpen() const
{
    return header_->isOpen();
}

void Group2::setOpen(bool open)
{
    if (open == isOpen())
        return;
    header_->setOpen(open);
    if (content_)
        content_->setVisible(open);
    emit toggled(open);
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
