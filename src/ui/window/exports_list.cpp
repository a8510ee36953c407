/*
 * Shows the feed's jobs as a column of rows and turns clicks back into calls on the feed. The work
 * is in sync(), which runs from the constructor, on jobsChanged and once a second from the ticker.
 * It compares the feed's jobs with rows_, the row for each identifier, and order_, the identifiers
 * as last laid out. The click handlers leave the rows alone; these change when sync() next runs.
 */
#include "ui/window/exports_list.h"

#include "ui/theme/spacing.h"
#include "ui/theme/tfonts.h"
#include "ui/window/export_job_row.h"
#include "ui/window/exports_feed.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace tx {

ExportsList::ExportsList(ExportsFeed& feed, const Look& look, Scheduler& scheduler, QWidget* parent)
    : QWidget(parent)
    , feed_(feed)
    , look_(look)
    , scheduler_(scheduler)
    , title_(new QLabel(QStringLiteral("EXPORTS")))
    , rowsLayout_(new QVBoxLayout)
    , clear_(new QPushButton(QStringLiteral("Clear Finished")))
{
    setFixedWidth(360);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(Margins::popover);
    column->setSpacing(Spacing::group);
    QFont titleFont = TFonts::body(11, QFont::ExtraBold);
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    title_->setFont(titleFont);
    column->addWidget(title_);
    rowsLayout_->setContentsMargins(Margins::none);
    rowsLayout_->setSpacing(Spacing::group);
    column->addLayout(rowsLayout_);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(clear_);
    column->addLayout(bottom);

    connect(clear_, &QPushButton::clicked, this, [this] { feed_.clearFinished(); });
    connect(&feed_, &ExportsFeed::jobsChanged, this, &ExportsList::sync);
    // The time left moves on even when the queue says nothing.
    QPointer<ExportsList> self(this);
    // The guarded pointer makes a tick that finds the widget gone do nothing; the handle is kept
    // so that the destructor can cancel the timer.
    ticker_ = scheduler_.every(1.0, [self] {
        if (self)
            self->sync();
    });
    setLook(look);
    sync();
}

ExportsList::~ExportsList()
{
    scheduler_.cancel(ticker_);
}

void ExportsList::setLook(const Look& look)
{
    look_ = look;
    QPalette pal = title_->palette();
    pal.setColor(QPalette::WindowText, look.text);
    title_->setPalette(pal);
    for (ExportJobRow* row : std::as_const(rows_))
        row->setLook(look);
    update();
}

ExportJobRow* ExportsList::rowAt(int index) const
{
    return index >= 0 && index < order_.size() ? rows_.value(order_[index]) : nullptr;
}

void ExportsList::sync()
{
    const QList<ExportJob> jobs = feed_.jobs();
    QList<QUuid> order;
    for (const ExportJob& job : jobs) {
        order << job.id;
        ExportJobRow* row = rows_.value(job.id);
        if (!row) {
            row = new ExportJobRow(job, look_, this);
            connect(row, &ExportJobRow::cancelRequested, this, [this](const QUuid& id) { feed_.cancel(id); });
            connect(
                row, &ExportJobRow::revealRequested, this, [this](const QUrl& url) { feed_.reveal(url); });
            rows_.insert(job.id, row);
        }
        row->setJob(job, feed_.remaining(job));
    }
    for (auto it = rows_.begin(); it != rows_.end();) {
        if (!order.contains(it.key())) {
            // Hidden at once because deleteLater() waits for the event loop; the delay also keeps
            // a row alive while its own signal is still being handled.
            it.value()->hide();
            it.value()->deleteLater();
            it = rows_.erase(it);
        } else {
            ++it;
        }
    }
    // Jobs A, B becoming B, C differ here and rebuild the layout, as a mere reordering does;
    // progress alone leaves it untouched.
    if (order != order_) {
        // takeAt() hands over the layout item, not the row: the rows are children of this widget
        // and are added again below.
        while (rowsLayout_->count() > 0)
            delete rowsLayout_->takeAt(0);
        for (const QUuid& id : order)
            rowsLayout_->addWidget(rows_.value(id));
        order_ = order;
        adjustSize();
    }
}

void ExportsList::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), look_.panelBottom);
}

} // namespace tx
