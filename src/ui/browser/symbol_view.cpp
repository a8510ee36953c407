/*
 * Paints a named symbol in one colour over the whole of a fixed-size square widget.
 */
#include "ui/browser/symbol_view.h"

#include "ui/kit/icon_painter.h"

#include <QPainter>

namespace tx {

SymbolView::SymbolView(const QString& name, const QColor& color, double side, QWidget* parent)
    : QWidget(parent)
    , name_(name)
    , color_(color)
{
    // Rounded up so that a fractional side loses nothing: 9.5 gives 10 by 10.
    setFixedSize(int(std::ceil(side)), int(std::ceil(side)));
}

void SymbolView::setSymbol(const QString& name, const QColor& color)
{
    if (name == name_ && color == color_)
        return;
    name_ = name;
    color_ = color;
    update();
}

void SymbolView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    IconPainter::paint(p, rect(), name_, color_);
}

} // namespace tx
