/*
 * Mirrors the model's undo and redo stacks as a scrolling column of row buttons. sync() turns the
 * stacks into rows, drops surplus buttons from the end, rewrites the remaining ones in place and
 * appends what is lacking, so a button's place in rows_ is its history index. A click asks the
 * model to jump to that index, and the list follows when historyChanged calls sync() again.
 * Showing the panel also syncs it and then scrolls to the current row.
 */
#include "ui/window/history_list.h"

#include "editor/editor_model.h"
#include "editor/history_rows.h"
#include "ui/theme/spacing.h"
#include "ui/theme/tfonts.h"
#include "ui/window/history_row_button.h"

#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace tx {

HistoryList::HistoryList(EditorModel& model, const Look& look, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , look_(look)
    , title_(new QLabel(QStringLiteral("HISTORY")))
    , hint_(new QLabel(hint))
    , scroll_(new QScrollArea(this))
    , rowsLayout_(nullptr)
{
    setFixedSize(310, 420);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(Margins::popover);
    column->setSpacing(Spacing::row);

    QFont titleFont = TFonts::body(11, QFont::ExtraBold);
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    title_->setFont(titleFont);
    column->addWidget(title_);
    hint_->setFont(TFonts::body(10.5));
    hint_->setWordWrap(true);
    column->addWidget(hint_);

    auto* list = new QWidget;
    rowsLayout_ = new QVBoxLayout(list);
    rowsLayout_->setContentsMargins(Margins::none);
    rowsLayout_->setSpacing(Spacing::hairline);
    // The stretch stays the last item and takes up the spare height, so a short history sits at
    // the top.
    rowsLayout_->addStretch(1);
    // setWidget() switches the content's background filling on, so switching it off has to come
    // after this call.
    scroll_->setWidget(list);
    // The scroll area fills its viewport and its content with the style's window grey, under rows
    // written in the look's text colour: both stay clear so the panel's own fill shows through.
    list->setAutoFillBackground(false);
    scroll_->viewport()->setAutoFillBackground(false);
    scroll_->setWidgetResizable(true);
    scroll_->setFixedSize(280, 320);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    column->addWidget(scroll_);
    column->addStretch(1);

    connect(&model_, &EditorModel::historyChanged, this, &HistoryList::sync);
    setLook(look);
    sync();
}

void HistoryList::setLook(const Look& look)
{
    look_ = look;
    QPalette titlePalette = title_->palette();
    titlePalette.setColor(QPalette::WindowText, look.text);
    title_->setPalette(titlePalette);
    QPalette hintPalette = hint_->palette();
    hintPalette.setColor(QPalette::WindowText, look.soft); // the secondary style
    hint_->setPalette(hintPalette);
    for (HistoryRowButton* row : std::as_const(rows_))
        row->setLook(look);
    update();
}

void HistoryList::sync()
{
    // The stacks are not published; the history version says when they changed.
    if (model_.historyVersion() == seenVersion_ && !rows_.isEmpty())
        return;
    // It starts at -1, and an empty list is filled even if the version matches.
    seenVersion_ = model_.historyVersion();
    const std::vector<HistoryRow> rows = historyRows(model_.undoStack(), model_.redoStack());
    while (rows_.size() > qsizetype(rows.size())) {
        // Going from 8 rows to 5 removes the last three buttons; the first five keep their index
        // and their connection.
        HistoryRowButton* gone = rows_.takeLast();
        gone->hide();
        gone->deleteLater();
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        if (qsizetype(i) < rows_.size()) {
            rows_[qsizetype(i)]->setRow(rows[i]);
            continue;
        }
        auto* button = new HistoryRowButton(rows[i], look_);
        // The index is captured rather than the row's data, because setRow() can give this button
        // another step later. The lookup in the handler yields null if the list has become
        // shorter.
        const int index = int(i);
        connect(button, &QAbstractButton::clicked, this, [this, index] {
            // A click on the current row changes nothing.
            if (rows_.value(index) && !rows_[index]->row().current)
                model_.jumpToHistory(index);
        });
        // Inserted before the last item, which is the stretch.
        rowsLayout_->insertWidget(rowsLayout_->count() - 1, button);
        rows_.append(button);
    }
}

void HistoryList::scrollToCurrent()
{
    for (HistoryRowButton* row : std::as_const(rows_)) {
        if (!row->row().current)
            continue;
        // The first row needs no scrolling down to be reached, so the bar is left as it is.
        if (row->row().index == 0)
            return;
        // Rows added just now have no final geometry yet; without this the position below would be
        // computed from stale values.
        scroll_->widget()->adjustSize();
        QScrollBar* bar = scroll_->verticalScrollBar();
        // bottom() is the last pixel inside the row, hence the 1. A row at 500 with height 24 ends
        // at 524, and in a viewport of 320 the bar goes to 204. For a row near the top the result
        // is negative and the bar limits it to its minimum.
        bar->setValue(row->geometry().bottom() + 1 - scroll_->viewport()->height());
        return;
    }
}

void HistoryList::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    sync();
    scrollToCurrent();
}

void HistoryList::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), look_.panelBottom);
}

} // namespace tx
