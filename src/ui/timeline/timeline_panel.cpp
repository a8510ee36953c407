#include "ui/timeline/timeline_panel.h"

#include "editor/editor_model.h"
#include "platform/sys/defaults.h"
#include "ui/kit/sequence_tabs.h"
#include "ui/theme/settings_hub.h"
#include "ui/timeline/ruler.h"
#include "ui/timeline/ruler_corner.h"
#include "ui/timeline/scroll_zoom_monitor.h"
#include "ui/timeline/timeline_bar.h"
#include "ui/timeline/timeline_geometry.h"
#include "ui/timeline/timeline_rows.h"
#include "ui/timeline/timeline_toolbar.h"
#include "ui/timeline/track_header_column.h"
#include "ui/timeline/track_lanes_view.h"

#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <cmath>

namespace tx {

TimelinePanel::TimelinePanel(
    EditorModel& model, const Look& look, TimelineDropServices services, QWidget* parent)
    : Panel(look, 8, true, parent)
    , model_(model)
    , geometry_(std::make_shared<TimelineGeometry>())
    , monitor_(std::make_unique<ScrollZoomMonitor>(model, geometry_))
    , tabs_(new SequenceTabs(model, look))
    , toolbar_(nullptr)
    , area_(new QWidget)
    , corner_(new RulerCorner(model, look, area_))
    , ruler_(new Ruler(model, look, area_))
    , scroll_(new QScrollArea(area_))
    , content_(new QWidget)
    , headers_(new TrackHeaderColumn(model, look, content_))
    , lanes_(new TrackLanesView(model, look, std::move(services), content_))
    , bar_(new TimelineBar(model, look, area_))
{
    ToolbarModel::Context context;
    context.mixerDocked = mixerDocked();
    context.toggleMixer = [this] { setMixerDocked(!mixerDocked()); };
    toolbar_ = new TimelineToolbar(model, look, context);

    contentLayout()->setSpacing(6);
    contentLayout()->addWidget(tabs_);
    contentLayout()->addWidget(toolbar_);
    area_->setMinimumHeight(140);
    contentLayout()->addWidget(area_, 1);

    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll_->setWidgetResizable(false);
    scroll_->setWidget(content_);
    area_->installEventFilter(this);
    // The viewport takes its size only after the scroll area's own resize event: lay out again then,
    // or a window shown before any edit keeps lanes of width 0.
    scroll_->viewport()->installEventFilter(this);
    corner_->raise();

    connect(&model_, &EditorModel::documentChanged, this, [this] {
        refreshRows();
        refreshGeometry();
    });
    // Zoom and scroll only move things sideways; rows change with the track scale alone.
    connect(&model_, &EditorModel::viewportChanged, this, [this] {
        if (model_.trackScale() != rowsScale_)
            refreshRows();
        refreshGeometry();
    });
    connect(&model_.clock(), &PlayheadClock::tChanged, this, [this] {
        if (model_.playing())
            model_.follow();
    });
    refreshRows();
}

TimelinePanel::~TimelinePanel() = default;

void TimelinePanel::setLook(const Look& look)
{
    Panel::setLook(look);
}

bool TimelinePanel::mixerDocked() const
{
    return SettingsHub::shared().defaults().boolValue(mixerDockedKey).value_or(true);
}

void TimelinePanel::setMixerDocked(bool docked)
{
    SettingsHub::shared().defaults().setBool(mixerDockedKey, docked);
    ToolbarModel::Context context;
    context.mixerDocked = docked;
    context.toggleMixer = [this] { setMixerDocked(!mixerDocked()); };
    toolbar_->setContext(context);
}

bool TimelinePanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == area_ && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        layoutArea();
    else if (watched == scroll_->viewport() && event->type() == QEvent::Resize)
        layoutArea();
    return Panel::eventFilter(watched, event);
}

void TimelinePanel::showEvent(QShowEvent* event)
{
    Panel::showEvent(event);
    geometry_->window = window();
    monitor_->install();
    refreshGeometry();
}

void TimelinePanel::hideEvent(QHideEvent* event)
{
    monitor_->remove();
    Panel::hideEvent(event);
}

void TimelinePanel::refreshRows()
{
    rowsScale_ = model_.trackScale();
    const QList<TimelineRow> rows = TimelineRows::compute(model_);
    headers_->setRows(rows);
    lanes_->setRows(rows);
    layoutArea();
}

void TimelinePanel::layoutArea()
{
    const int w = area_->width();
    const int h = area_->height();
    const int header = int(TimelineMetrics::header);
    const int rulerH = int(TimelineMetrics::ruler);
    const int barH = bar_->sizeHint().height();
    metrics_ = TimelineMetrics::compute(w, model_.project().duration(), model_.pps(), model_.scrollX());
    const int lanesW = int(std::lround(metrics_.lanesWidth));
    corner_->setGeometry(0, 0, header, rulerH);
    ruler_->setGeometry(header, 0, lanesW, rulerH);
    scroll_->setGeometry(0, rulerH, w, std::max(0, h - rulerH - barH));
    bar_->setGeometry(header, h - barH, std::max(0, w - header), barH);
    const int viewportW = scroll_->viewport()->width();
    const int rowsH = std::max(headers_->minimumHeight(), scroll_->viewport()->height());
    content_->resize(std::max(viewportW, header + lanesW), rowsH);
    headers_->setGeometry(0, 0, header, rowsH);
    lanes_->setGeometry(header, 0, std::max(0, viewportW - header), rowsH);
    headers_->raise();
    refreshGeometry();
}

void TimelinePanel::refreshGeometry()
{
    metrics_ = TimelineMetrics::compute(
        area_->width(), model_.project().duration(), model_.pps(), model_.scrollX());
    ruler_->setScroll(metrics_.scroll);
    lanes_->setScroll(metrics_.scroll, metrics_.contentWidth);
    bar_->setMaxScroll(metrics_.maxScroll);
    const QPoint topLeft = area_->mapTo(window(), QPoint(0, 0));
    geometry_->lanesRect = QRectF(topLeft.x() + TimelineMetrics::header, topLeft.y() + TimelineMetrics::ruler,
        metrics_.lanesWidth, area_->height() - TimelineMetrics::ruler);
    geometry_->contentWidth = metrics_.contentWidth;
    model_.setTimelineWidth(metrics_.lanesWidth);
}

} // namespace tx
