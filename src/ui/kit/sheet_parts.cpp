/*
 * Supplies the common frame of a sheet: the column its content goes into, soft-coloured notes, a
 * footer with hint, Cancel and confirm, and the keys that stand for those buttons. sheetFooter()
 * connects nothing and leaves its row outside any layout, so the caller adds the row to the column
 * and connects the buttons. SheetKeys is given its actions separately.
 */
#include "ui/kit/sheet_parts.h"

#include "ui/kit/look_palette.h"
#include "ui/theme/spacing.h"
#include "ui/theme/tfonts.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tx {

QVBoxLayout* sheetColumn(QWidget* sheet, const Look& look, int inset)
{
    sheet->setAutoFillBackground(true);
    // The look's ground, and its text for every Qt label, button and field in the sheet.
    useLookPalette(sheet, look);
    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(Margins::even(inset));
    column->setSpacing(Spacing::column);
    return column;
}

QLabel* softNote(const QString& text, double size, const Look& look, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setFont(TFonts::body(size));
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, look.soft);
    label->setPalette(p);
    return label;
}

SheetFooter sheetFooter(QWidget* sheet, const QString& hint, double hintSize, const QString& confirm,
    const Look& look, Qt::Alignment alignment)
{
    SheetFooter footer;
    // Created without a parent: it belongs to the caller until it is added to a layout.
    footer.row = new QHBoxLayout;
    footer.hint = softNote(hint, hintSize, look, sheet);
    footer.cancel = new QPushButton(QStringLiteral("Cancel"), sheet);
    footer.confirm = new QPushButton(confirm, sheet);
    footer.confirm->setDefault(true);
    // Stretch 1 gives the hint the spare width, which keeps the buttons at the far end.
    footer.row->addWidget(footer.hint, 1, alignment);
    footer.row->addWidget(footer.cancel, 0, alignment);
    footer.row->addWidget(footer.confirm, 0, alignment);
    return footer;
}

SheetKeys::SheetKeys(QWidget* sheet, std::function<void()> cancel, std::function<void()> confirm,
    std::function<bool()> confirmReady)
    : QObject(sheet)
    , cancel_(std::move(cancel))
    , confirm_(std::move(confirm))
    , confirmReady_(std::move(confirmReady))
{
    // The filter sees keys sent to the sheet itself, including those a focused child ignored and
    // Qt passed up; a key the child accepts does not arrive here.
    sheet->installEventFilter(this);
}

bool SheetKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    // The action runs from a copy: it may destroy the sheet, and this filter with it.
    if (key == Qt::Key_Escape) {
        const auto cancel = cancel_;
        cancel();
        return true;
    }
    // An empty confirmReady_ means always ready. When it answers false, the key is not consumed
    // and goes on to the sheet's own handling.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && (!confirmReady_ || confirmReady_())) {
        const auto confirm = confirm_;
        confirm();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace tx
