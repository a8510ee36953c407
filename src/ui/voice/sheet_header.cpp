/*
 * Builds the heading of a sheet in one pass: a symbol at the left, and beside it a bold title over
 * a wrapping explanation that takes the remaining width. The symbol and the text colours are fixed
 * from the Look given at construction.
 */
#include "ui/voice/sheet_header.h"

#include "ui/kit/icon_painter.h"
#include "ui/theme/spacing.h"
#include "ui/theme/tfonts.h"

#include <QPainter>
#include <QPixmap>

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tx {

SheetHeader::SheetHeader(
    const QString& icon, const QString& title, const QString& text, const Look& look, QWidget* parent)
    : QWidget(parent)
    , icon_(icon)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(Margins::none);
    row->setSpacing(Spacing::section);
    row->setAlignment(Qt::AlignTop);
    auto* mark = new QLabel(this);
    QPixmap symbol(22, 22);
    // A new pixmap has undefined pixels, so it is cleared first; a symbol that draws nothing then
    // leaves a transparent square that still keeps its place in the row.
    symbol.fill(Qt::transparent);
    {
        // The painter has its own block so that it has ended before the label takes the pixmap.
        QPainter p(&symbol);
        p.setRenderHint(QPainter::Antialiasing);
        IconPainter::paint(p, QRectF(0, 0, 22, 22), icon, look.accent);
    }
    mark->setPixmap(symbol);
    mark->setFixedSize(22, 22);
    row->addWidget(mark, 0, Qt::AlignTop);

    auto* column = new QVBoxLayout;
    column->setSpacing(Spacing::snug);
    title_ = new QLabel(title, this);
    title_->setFont(TFonts::display(20, QFont::Bold));
    QPalette main = title_->palette();
    main.setColor(QPalette::WindowText, look.text);
    title_->setPalette(main);
    text_ = new QLabel(text, this);
    text_->setFont(TFonts::body(12));
    text_->setWordWrap(true);
    QPalette soft = text_->palette();
    soft.setColor(QPalette::WindowText, look.soft);
    text_->setPalette(soft);
    column->addWidget(title_);
    column->addWidget(text_);
    row->addLayout(column, 1);
}

} // namespace tx
