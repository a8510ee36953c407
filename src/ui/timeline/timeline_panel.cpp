#include "ui/timeline/timeline_panel.h"

#include "editor/editor_model.h"
#include "editor/interaction.h"
#include "editor/playhead_clock.h"
#include "editor/viewport.h"
#include "platform/sys/defaults.h"
#include "ui/theme/settings_hub.h"
#include "ui/theme/spacing.h"
#include "ui/timeline/ruler.h"
#include "ui/timeline/ruler_corner.h"
#include "ui/timeline/scroll_zoom_monitor.h"
#include "ui/timeline/sequence_tabs.h"
#include "ui/timeline/timeline_bar.h"
#include "ui/timeline/timeline_geometry.h"
#include "ui/timeline/timeline_rows.h"
#include "ui/timeline/timeline_toolbar.h"
#include "ui/timeline/track_header_column.h"
#include "ui/timeline/track_lanes_view.h"

#include <QEvent>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

namespace tx {

TimelinePanel::TimelinePanel(
    EditorModel& model, const Look& look, TimelineDropServices services, QWidget* parent)
    : Panel(look, 8, true, parent)
    , model_(model)
    , geometry_(std::make_shared<TimelineGeometry>())
    , monitor_(std::make_unique<ScrollZoomMonitor>(model.viewport(), geometry_))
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
    , mixerSlot_(new QWidget)
{
    toolbar_ = new TimelineToolbar(model, look, toolbarContext());
    auto* mixerLayout = new QVBoxLayout(mixerSlot_);
    mixerLayout->setContentsMargins(Margins::none);

    contentLayout()->setSpacing(Spacing::row);
    contentLayout()->addWidget(tabs_);
    contentLayout()->addWidget(toolbar_);
    area_->setMinimumHeight(140);
    contentLayout()->addWidget(area_, 1);
    contentLayout()->addWidget(mixerSlot_);
    mixerSlot_->hide();

    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll_->setWidgetResizable(false);
    scroll_->setWidget(content_);
    area_->installEventFilter(this);
    // The viewport takes its size only after the scroll area's own resize event, and narrows when
    // the vertical scroll bar appears: lay out again then, or the lanes keep a stale width.
    scroll_->viewport()->installEventFilter(this);
    corner_->raise();

    // The track area keeps its scroll through every edit: rows under the pointer stay where they
    // were. Only a clip just placed out of sight brings its track into view.
    connect(&model_, &EditorModel::documentChanged, this, [this] {
        refreshRows();
        refreshGeometry();
    });
    connect(&model_.interaction(), &Interaction::placed, this, &TimelinePanel::revealPlaced);
    // Zoom and scroll only move things sideways; rows change with the track scale alone.
    connect(&model_.viewport(), &Viewport::changed, this, [this] {
        if (model_.viewport().trackScale() != rowsScale_)
            refreshRows();
        refreshGeometry();
    });
    connect(&model_.clock(), &PlayheadClock::tChanged, this, [this] {
        if (model_.playing())
            model_.viewport().follow();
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

ToolbarModel::Context TimelinePanel::toolbarContext()
{
    ToolbarModel::Context context;
    context.mixerDocked = mixerDocked();
    context.toggleMixer = [this] { setMixerDocked(!mixerDocked()); };
    return context;
}

void TimelinePanel::setMixerDocked(bool docked)
{
    SettingsHub::shared().defaults().setBool(mixerDockedKey, docked);
    toolbar_->setContext(toolbarContext());
    refreshMixer();
}

void TimelinePanel::refreshMixer()
{
    // The mixer is made while docked and destroyed when undocked; the area takes its place.
    const bool docked = mixerDocked() && hosted_.mixerDock;
    if (docked && !mixer_) {
        mixer_ = hosted_.mixerDock(model_, look());
        if (mixer_) {
            mixerSlot_->layout()->addWidget(mixer_);
            fitMixer();
        }
    } else if (!docked && mixer_) {
        delete mixer_.data();
    }
    mixerSlot_->setVisible(mixer_ != nullptr);
}

void TimelinePanel::setHosted(const TimelineSheets& sheets)
{
    closeSheet();
    delete mixer_.data();
    hosted_ = sheets;
    TimelineToolbar::SheetRequests requests;
    requests.captionsVoice = [this](CaptionsVoiceSheet which) {
        if (hosted_.captionsVoiceSheet)
            present(
                [this, which](TimelineSheets::Close close) {
                    return hosted_.captionsVoiceSheet(model_, which, std::move(close));
                },
                [this, which] { cvSheet_ = which; });
    };
    auto request = [this](
                       const std::function<QWidget*(EditorModel&, TimelineSheets::Close)>& make, bool* flag) {
        return [this, make, flag] {
            if (make)
                present([this, make](TimelineSheets::Close close) { return make(model_, std::move(close)); },
                    [flag] { *flag = true; });
        };
    };
    requests.reframe = request(hosted_.reframeSheet, &showReframe_);
    requests.autoEdit = request(hosted_.autoEditSheet, &showAutoEdit_);
    toolbar_->setHosted(sheets, requests);
    refreshMixer();
}

void TimelinePanel::present(
    const std::function<QWidget*(TimelineSheets::Close)>& make, const std::function<void()>& shown)
{
    closeSheet();
    auto self = std::make_shared<QPointer<QWidget>>();
    QPointer<TimelinePanel> panel(this);
    QWidget* made = make([panel, self] {
        // Only the sheet that is shown closes; a late call of an earlier sheet does nothing.
        if (panel && *self && panel->sheet_ == *self)
            panel->closeSheet();
    });
    if (!made)
        return;
    *self = made;
    sheet_ = made;
    made->setParent(this, Qt::Dialog | Qt::Sheet);
    made->setWindowModality(Qt::WindowModal);
    made->show();
    shown();
}

void TimelinePanel::closeSheet()
{
    showAutoEdit_ = false;
    cvSheet_.reset();
    showReframe_ = false;
    if (sheet_) {
        sheet_->hide();
        sheet_->deleteLater();
        sheet_ = nullptr;
    }
}

void TimelinePanel::fitMixer()
{
    if (!mixer_)
        return;
    // The docked mixer gives up height before the lanes drop below three tracks (with the effect
    // lanes between them), but never below its least height; the docked mixer's least is its full
    // height, so in a short timeline the lanes scroll (and show the first audio track at start).
    const QList<TimelineRow> rows = TimelineRows::compute(model_.project(), model_.viewport());
    double lanes = TimelineMetrics::ruler + bar_->sizeHint().height();
    int tracks = 0;
    for (const TimelineRow& row : rows) {
        if (row.kind == TimelineRow::Kind::newTrack || tracks == 3)
            break;
        if (row.kind == TimelineRow::Kind::track)
            ++tracks;
        if (row.kind == TimelineRow::Kind::fx && tracks == 3)
            break;
        lanes += row.height;
    }
    const int shared = area_->height() + mixerSlot_->height();
    const int floor = mixer_->minimumHeight();
    const int full = std::max(mixer_->sizeHint().height(), floor);
    const int room = std::clamp(shared - int(std::ceil(lanes)), floor, full);
    if (mixer_->maximumHeight() != room)
        mixer_->setMaximumHeight(room);
}

bool TimelinePanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == area_ && event->type() == QEvent::Resize)
        fitMixer();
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
    if (!audioRevealed_) {
        QTimer::singleShot(0, this, [this] {
            if (audioRevealed_ || !isVisible())
                return;
            audioRevealed_ = true;
            revealWhereClipsLand();
        });
    }
}

void TimelinePanel::revealWhereClipsLand()
{
    // Once laid out, where the lanes can't show every track: the bottom video track (with its
    // effects row) and the two audio tracks under it are in view as far as they fit, the video
    // track first, so an imported clip and its sound are seen to land.
    const QList<Track>& tracks = model_.project().tracks;
    int firstAudio = -1;
    for (int i = 0; i < tracks.size() && firstAudio < 0; ++i)
        if (tracks[i].kind == TrackKind::audio)
            firstAudio = i;
    if (firstAudio < 0)
        return;
    const int video = firstAudio - 1;
    int lastAudio = firstAudio;
    for (int i = firstAudio + 1; i < tracks.size() && i <= firstAudio + 1; ++i)
        if (tracks[i].kind == TrackKind::audio)
            lastAudio = i;
    std::optional<double> top;
    double audioBottom = 0;
    double bottom = 0;
    for (const TimelineRow& row : TimelineRows::compute(model_.project(), model_.viewport())) {
        if (row.trackIndex < 0)
            continue;
        if ((video >= 0 && row.trackIndex == video) || row.trackIndex == firstAudio) {
            if (!top)
                top = row.y;
        }
        if (row.trackIndex == firstAudio)
            audioBottom = std::max(audioBottom, row.bottom());
        if (row.trackIndex == lastAudio)
            bottom = std::max(bottom, row.bottom());
    }
    if (!top)
        return;
    QScrollBar* bar = scroll_->verticalScrollBar();
    const double seen = scroll_->viewport()->height();
    if (bar->value() <= *top && bottom <= bar->value() + seen)
        return; // already in sight
    // The whole span with what lies above it where it fits, else from its top as far as the first
    // audio track stays whole.
    const double value = bottom - *top <= seen ? bottom - seen : std::max(*top, audioBottom - seen);
    bar->setValue(std::clamp(int(std::ceil(value)), bar->minimum(), bar->maximum()));
}

void TimelinePanel::revealTrack(int trackIndex)
{
    for (const TimelineRow& row : TimelineRows::compute(model_.project(), model_.viewport()))
        if (row.kind == TimelineRow::Kind::track && row.trackIndex == trackIndex) {
            // A row wholly in sight is left where it is.
            const int half = int(std::ceil(row.height / 2));
            scroll_->ensureVisible(scroll_->horizontalScrollBar()->value(), int(row.y) + half, 0, half);
            return;
        }
}

void TimelinePanel::revealPlaced(const QUuid& clip)
{
    if (const auto at = model_.locate(clip))
        revealTrack(at->track);
}

void TimelinePanel::hideEvent(QHideEvent* event)
{
    monitor_->remove();
    Panel::hideEvent(event);
}

void TimelinePanel::refreshRows()
{
    rowsScale_ = model_.viewport().trackScale();
    const QList<TimelineRow> rows = TimelineRows::compute(model_.project(), model_.viewport());
    headers_->setRows(rows);
    lanes_->setRows(rows);
    layoutArea();
    fitMixer();
}

void TimelinePanel::layoutArea()
{
    const int w = area_->width();
    const int h = area_->height();
    const int header = int(TimelineMetrics::header);
    const int rulerH = int(TimelineMetrics::ruler);
    const int barH = bar_->sizeHint().height();
    metrics_ = TimelineMetrics::compute(
        w, model_.project().duration(), model_.viewport().pps(), model_.viewport().scrollX());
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
        area_->width(), model_.project().duration(), model_.viewport().pps(), model_.viewport().scrollX());
    ruler_->setScroll(metrics_.scroll);
    lanes_->setScroll(metrics_.scroll, metrics_.contentWidth);
    bar_->setMaxScroll(metrics_.maxScroll);
    const QPoint topLeft = area_->mapTo(window(), QPoint(0, 0));
    geometry_->lanesRect = QRectF(topLeft.x() + TimelineMetrics::header, topLeft.y() + TimelineMetrics::ruler,
        metrics_.lanesWidth, area_->height() - TimelineMetrics::ruler);
    geometry_->contentWidth = metrics_.contentWidth;
    model_.viewport().setTimelineWidth(metrics_.lanesWidth);
}

} // namespace tx
