/*
 * Shows one export job by keeping a copy of it and deriving the texts, colours and visibility from
 * that copy in refresh(). A changed job, a new look and a resize all end there, so the widgets are
 * built once and then only rewritten. The buttons change nothing here: they emit a signal with the
 * job's id or file address and leave the work to whoever listens.
 */
#include "ui/window/export_job_row.h"

#include "ui/kit/row_parts.h"
#include "ui/theme/spacing.h"
#include "ui/theme/tfonts.h"
#include "ui/window/exports_feed.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace tx {

namespace {

using Kind = ExportJob::State::Kind;

// Sets both roles so one helper serves labels, which draw with WindowText, and buttons, which use
// ButtonText.
void setInk(QWidget* w, const QColor& c)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::WindowText, c);
    pal.setColor(QPalette::ButtonText, c);
    w->setPalette(pal);
}

} // namespace

ExportJobRow::ExportJobRow(const ExportJob& job, const Look& look, QWidget* parent)
    : QWidget(parent)
    , job_(job)
    , look_(look)
    , name_(new QLabel)
    , state_(new QLabel)
    , cancel_(new QPushButton(QStringLiteral("Cancel")))
    , reveal_(new QPushButton(QStringLiteral("Show in File Manager")))
    , progress_(new QProgressBar)
    , detail_(new QLabel)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(Margins::none);
    column->setSpacing(Spacing::snug);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(Margins::none);
    name_->setFont(TFonts::body(12, QFont::Bold));
    name_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred); // one line, cut to fit
    row->addWidget(name_, 1);
    for (QPushButton* b : {cancel_, reveal_}) {
        b->setFlat(true); // borderless
        b->setFont(TFonts::body(11));
        b->setCursor(Qt::PointingHandCursor);
    }
    state_->setFont(TFonts::body(11));
    row->addWidget(state_);
    row->addWidget(cancel_);
    row->addWidget(reveal_);
    column->addLayout(row);
    progress_->setRange(0, 1000);
    progress_->setTextVisible(false);
    progress_->setMaximumHeight(6);
    column->addWidget(progress_);
    detail_->setFont(TFonts::body(10));
    detail_->setWordWrap(true);
    column->addWidget(detail_);
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);

    // Both actions read job_ at the click, not at construction, so they follow the job last given
    // to setJob().
    connect(cancel_, &QPushButton::clicked, this, [this] { emit cancelRequested(job_.id); });
    connect(reveal_, &QPushButton::clicked, this, [this] { emit revealRequested(job_.url); });
    // Comes last because it runs refresh(), which writes to the widgets made above.
    setLook(look);
}

void ExportJobRow::setLook(const Look& look)
{
    look_ = look;
    refresh();
}

void ExportJobRow::setJob(const ExportJob& job, std::optional<double> remaining)
{
    // The estimate is compared too, as it can change while the job stays equal; only when both
    // match is the rewriting skipped.
    if (job == job_ && remaining == remaining_)
        return;
    job_ = job;
    remaining_ = remaining;
    refresh();
}

QString ExportJobRow::runningDetail(const ExportJob& job, std::optional<double> remaining)
{
    // The cast drops the fraction, so 0.999 reads 99% and 100% needs a progress of 1.
    QString text = QString::number(int(job.progress * 100)) + QLatin1Char('%');
    if (remaining)
        text += QStringLiteral(" \u00B7 about ") + ExportsFeed::clock(*remaining) + QStringLiteral(" left");
    return text + QStringLiteral(" \u00B7 ") + Exporter::rawValue(job.format);
}

// Running and done give an empty text, which makes refresh() hide the label; the progress bar or
// the reveal button shows those states instead.
QString ExportJobRow::stateText() const
{
    switch (job_.state.kind()) {
    case Kind::queued:
        return QStringLiteral("Waiting");
    case Kind::cancelled:
        return QStringLiteral("Cancelled");
    case Kind::failed:
        return QStringLiteral("Failed");
    case Kind::running:
    case Kind::done:
        break;
    }
    return {};
}

QString ExportJobRow::detailText() const
{
    switch (job_.state.kind()) {
    case Kind::running:
        return runningDetail(job_, remaining_);
    case Kind::done:
        // A duration needs both times; with either missing the line is empty and hidden. 65,400 ms
        // goes to clock() as 65.4 s.
        if (job_.started && job_.finished)
            return QStringLiteral("Done in ")
                + ExportsFeed::clock(double(job_.started->msecsTo(*job_.finished)) / 1000.0);
        return {};
    case Kind::failed:
        return job_.state.message();
    case Kind::queued:
    case Kind::cancelled:
        break;
    }
    return {};
}

void ExportJobRow::refresh()
{
    const Kind kind = job_.state.kind();
    const QColor red = Look::c(0xFF453A);
    QColor secondary = look_.text;
    secondary.setAlphaF(0.6f);
    setInk(name_, look_.text);
    setInk(state_, kind == Kind::failed ? red : secondary);
    setInk(detail_, kind == Kind::failed ? red : secondary);
    setInk(cancel_, look_.accent);
    setInk(reveal_, look_.accent);

    RowParts::setText(state_, stateText());
    state_->setVisible(!stateText().isEmpty());
    cancel_->setVisible(kind == Kind::queued || kind == Kind::running);
    reveal_->setVisible(kind == Kind::done);
    progress_->setVisible(kind == Kind::running);
    // In thousandths to match the bar's range, and clamped to stay within it: 0.4256 gives 425,
    // 1.2 gives 1000.
    const int permille = int(std::clamp(job_.progress, 0.0, 1.0) * 1000);
    if (progress_->value() != permille)
        progress_->setValue(permille);
    RowParts::setText(detail_, detailText());
    detail_->setVisible(!detailText().isEmpty());
    // A label narrower than 40 pixels still gets a name cut for 40, so some of it remains; the
    // tooltip holds the whole name.
    const QString elided
        = name_->fontMetrics().elidedText(job_.name, Qt::ElideRight, std::max(name_->width(), 40));
    RowParts::setText(name_, elided);
    name_->setToolTip(job_.name);
}

void ExportJobRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    refresh(); // the name is cut to the new width
}

} // namespace tx
