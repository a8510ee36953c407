/*
 * Draws the export queue's state as a capsule button, asking the feed anew for each caption, size
 * and paint and storing no job of its own. The feed's jobsChanged signal runs sync(), which sets
 * the visibility and requests a new layout and paint. sizeHint() and paintEvent() add up the same
 * parts and must stay in step. A click toggles a popup holding the list, made on first use and
 * then kept.
 */
#include "ui/window/exports_badge.h"

#include "ui/kit/icon_painter.h"
#include "ui/theme/spacing.h"
#include "ui/theme/tfonts.h"
#include "ui/window/exports_feed.h"
#include "ui/window/exports_list.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <cmath>

namespace tx {

namespace {

constexpr double padX = 8;
constexpr double padY = 4;
constexpr double spacing = 5;
constexpr double barWidth = 60;
constexpr double iconSide = 11;

} // namespace

ExportsBadge::ExportsBadge(ExportsFeed& feed, const Look& look, Scheduler& scheduler, QWidget* parent)
    : QAbstractButton(parent)
    , feed_(feed)
    , look_(look)
    , scheduler_(scheduler)
{
    setToolTip(tooltip);
    setAccessibleName(QStringLiteral("Exports"));
    setCursor(Qt::PointingHandCursor);
    // Hidden, it still holds its height, so the window below never moves when it appears.
    QSizePolicy policy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    policy.setRetainSizeWhenHidden(true);
    setSizePolicy(policy);
    connect(this, &QAbstractButton::clicked, this, &ExportsBadge::toggleList);
    connect(&feed_, &ExportsFeed::jobsChanged, this, &ExportsBadge::sync);
    sync();
}

ExportsBadge::~ExportsBadge()
{
    // The popup has no parent, so Qt's child cleanup doesn't reach it; deleting it here takes the
    // list inside with it.
    if (popup_)
        delete popup_.data();
}

void ExportsBadge::setLook(const Look& look)
{
    look_ = look;
    if (list_)
        list_->setLook(look);
    updateGeometry();
    update();
}

bool ExportsBadge::running() const
{
    return feed_.active().has_value();
}

QString ExportsBadge::caption() const
{
    const auto job = feed_.active();
    if (!job)
        return QStringLiteral("EXPORTS");
    QString text = QString::number(int(job->progress * 100)) + QLatin1Char('%');
    if (const auto left = feed_.remaining(*job))
        text += QStringLiteral(" \u00B7 ") + ExportsFeed::clock(*left) + QStringLiteral(" left");
    return text;
}

QString ExportsBadge::waitingText() const
{
    const int waiting = feed_.pending();
    // Jobs waiting with none running give no text, since the capsule then reads EXPORTS.
    return running() && waiting > 0 ? QStringLiteral("+%1").arg(waiting) : QString();
}

bool ExportsBadge::listShown() const
{
    return popup_ && popup_->isVisible();
}

ExportsList* ExportsBadge::list() const
{
    return list_;
}

QFont ExportsBadge::captionFont() const
{
    return TFonts::body(9.5, QFont::ExtraBold);
}

QSize ExportsBadge::sizeHint() const
{
    const QFontMetricsF fm(captionFont());
    // The same widths paintEvent() steps through: idle is 16 + 11 + 5 = 32 plus the caption,
    // running 16 + 60 + 5 = 81 plus the caption. Rounding up keeps the last fraction of a pixel
    // inside.
    double w = 2 * padX + (running() ? barWidth : iconSide) + spacing + fm.horizontalAdvance(caption());
    if (!waitingText().isEmpty())
        w += spacing + fm.horizontalAdvance(waitingText());
    return QSize(int(std::ceil(w)), int(std::ceil(std::max(fm.height(), iconSide) + 2 * padY)));
}

void ExportsBadge::sync()
{
    // An empty queue shows no badge; its place stays (the constructor's size policy).
    setVisible(!feed_.jobs().isEmpty());
    // The fixed size policy follows sizeHint(), which changes with the caption, so the layout must
    // ask again. update() covers changes that leave the size alone, such as the bar's.
    updateGeometry();
    update();
}

void ExportsBadge::toggleList()
{
    if (listShown()) {
        popup_->hide();
        return;
    }
    if (!popup_) {
        popup_ = new QWidget(nullptr, Qt::Popup);
        auto* layout = new QVBoxLayout(popup_);
        layout->setContentsMargins(Margins::none);
        list_ = new ExportsList(feed_, look_, scheduler_);
        layout->addWidget(list_);
    }
    // Sized before it is moved, because centring needs its width: a badge 120 wide and a popup 300
    // wide give 60 - 150 = -90, so the popup starts 90 to the left of the badge.
    popup_->adjustSize();
    popup_->move(mapToGlobal(QPoint(width() / 2 - popup_->width() / 2, height())));
    popup_->show();
}

void ExportsBadge::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath capsule;
    capsule.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    const bool busy = running();
    QColor fill = look_.accent;
    if (!busy)
        fill.setAlphaF(0.25f);
    p.fillPath(capsule, fill);
    const QColor ink = busy ? look_.lcdGlass : look_.accent;

    double x = padX;
    if (busy) {
        // busy means active() has just returned a job, so there is one to read. The clamp keeps
        // the fill inside the track: 0.5 fills 30 of its 60 points.
        const double progress = std::clamp(feed_.active()->progress, 0.0, 1.0);
        const QRectF track(x, height() / 2.0 - 2, barWidth, 4);
        QColor trackColour = ink;
        trackColour.setAlphaF(0.3f);
        QPainterPath bar;
        bar.addRoundedRect(track, 2, 2);
        p.fillPath(bar, trackColour);
        QPainterPath done;
        done.addRoundedRect(QRectF(track.topLeft(), QSizeF(barWidth * progress, 4)), 2, 2);
        p.fillPath(done, ink);
        x += barWidth + spacing;
    } else {
        IconPainter::paint(p, QRectF(x, (height() - iconSide) / 2, iconSide, iconSide),
            QStringLiteral("checkmark.circle.fill"), ink);
        x += iconSide + spacing;
    }
    p.setFont(captionFont());
    p.setPen(ink);
    const QFontMetricsF fm(p.font());
    // drawText() takes the baseline, not the top: at height 20, a font 12 high with ascent 9 gives
    // 4 + 9 = 13.
    const double baseline = (height() - fm.height()) / 2 + fm.ascent();
    p.drawText(QPointF(x, baseline), caption());
    if (!waitingText().isEmpty())
        p.drawText(QPointF(x + fm.horizontalAdvance(caption()) + spacing, baseline), waitingText());
}

} // namespace tx
