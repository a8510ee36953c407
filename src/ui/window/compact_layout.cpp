/*
 * Arranges the browser, viewer and inspector in a top row over the timeline, with draggable
 * handles between them, and positions them by hand instead of through a Qt layout. relayout() is
 * the single place that sets geometry; it runs on a resize, a workspace change, a child's layout
 * request and each drag step. Drags write sizes to the settings, and relayout() reads them back
 * through the width and height methods, which hold them to what the window can show.
 */
#include "ui/window/compact_layout.h"

#include "editor/editor_model.h"
#include "editor/viewport.h"
#include "platform/sys/defaults.h"
#include "ui/kit/themed.h"
#include "ui/timeline/timeline_bar.h"
#include "ui/timeline/timeline_metrics.h"
#include "ui/timeline/timeline_panel.h"
#include "ui/timeline/timeline_rows.h"
#include "ui/window/compact_sizes.h"
#include "ui/window/module_placeholder.h"
#include "ui/window/split_handle.h"
#include "ui/window/undocked_placeholder.h"
#include "ui/window/viewer_panel.h"
#include "ui/window/workspace.h"

#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <algorithm>

namespace tx {

// The model, workspace and settings are kept by reference and must outlive this widget. The panes
// and handles are all made before the first relayout(), which uses them without null checks.
CompactLayout::CompactLayout(EditorModel& model, const Look& look, Workspace& workspace, Defaults& defaults,
    Notifications* hub, TimelineDropServices timeline, const TimelineSheets& sheets,
    const InspectorHosts& inspector, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , workspace_(workspace)
    , defaults_(defaults)
{
    browser_ = new ModulePlaceholder(Module::browser, look, this);
    viewer_ = new ViewerPanel(model, look, hub, this);
    inspector_ = new InspectorView(model, look, inspector, this);
    timeline_ = new TimelinePanel(model, look, std::move(timeline), this);
    timeline_->setHosted(sheets);
    viewerPlaceholder_ = new UndockedPlaceholder(Module::viewer, look, workspace, this);
    timelinePlaceholder_ = new UndockedPlaceholder(Module::timeline, look, workspace, this);
    browserSplit_ = new SplitHandle(
        true, look, [this](double t) { dragBrowser(t); }, [this] { endDrags(); }, this);
    inspectorSplit_ = new SplitHandle(
        true, look, [this](double t) { dragInspector(t); }, [this] { endDrags(); }, this);
    rowSplit_ = new SplitHandle(
        false, look, [this](double t) { dragSplit(t); }, [this] { endDrags(); }, this);
    connect(&workspace_, &Workspace::changed, this, &CompactLayout::relayout);
    // Whatever the store holds, it holds the values drawn from now on.
    (void)stored();
    relayout();
}

void CompactLayout::setLook(const Look&)
{
    // Holds no colours of its own: applyLook() reaches the panes as children.
}

// Takes over the view and deletes the one before it. Once a view is set, the built-in placeholder
// stays hidden; with null, relayout() puts the placeholder back if the browser is docked.
void CompactLayout::setBrowser(QWidget* view)
{
    delete browserView_;
    browserView_ = view;
    if (view)
        view->setParent(this);
    browser_->setVisible(false);
    relayout();
}

CompactSizes::Stored CompactLayout::stored() const
{
    // The widest screen bounds the widths: a window moved to it may use them.
    double screenWidth = 0;
    for (const QScreen* s : QGuiApplication::screens())
        screenWidth = std::max(screenWidth, double(s->availableGeometry().width()));
    // With no screen reported, the window's own width serves, but at least 1600, so that stored
    // widths are not cut down to a window that is still small.
    if (screenWidth <= 0)
        screenWidth = std::max(1600.0, double(width()));
    return CompactSizes::held(defaults_, screenWidth);
}

double CompactLayout::viewerShortfall() const
{
    // The viewer between keeps its transport row whole (a 1024-point screen leaves it too little
    // beside the panels' stored widths): the inspector gives up width first, then the browser, each
    // down to its least.
    const double least = viewer_ ? viewer_->leastWidth() : 0;
    // For example, a width of 1024 with panels of 250 and 300 and handles of 8 leaves 458; a
    // viewer that needs 500 is then short by 42.
    const double between = width() - CompactSizes::shownBrowser(stored().browserW, width())
        - CompactSizes::shownInspector(stored().inspectorW, width()) - 2 * CompactSizes::splitterThickness;
    return std::max(0.0, least - between);
}

double CompactLayout::browserW() const
{
    const double shown = CompactSizes::shownBrowser(stored().browserW, width());
    const double inspector = CompactSizes::shownInspector(stored().inspectorW, width());
    // What the inspector cannot give up falls to the browser. With a shortfall of 100, an
    // inspector of 300 and a least of 260, the inspector gives 40 and 60 are left; a browser of
    // 250 with a least of 200 gives only 50 of them, and the viewer goes without the last 10.
    const double left = viewerShortfall() - std::max(0.0, inspector - CompactSizes::inspectorLeast);
    return shown - std::clamp(left, 0.0, std::max(0.0, shown - CompactSizes::browserLeast));
}

double CompactLayout::inspectorW() const
{
    const double shown = CompactSizes::shownInspector(stored().inspectorW, width());
    // The inspector pays first, so it takes the shortfall up to its whole spare width. browserW()
    // relies on the same split; change the two together.
    return shown - std::min(viewerShortfall(), std::max(0.0, shown - CompactSizes::inspectorLeast));
}

double CompactLayout::splitFrac() const
{
    // Until a split is stored, the share is taken from the row as drawn, so that the first drag
    // starts where the handle is. The height check avoids a division by zero.
    if (!defaults_.number(CompactSizes::splitKey) && height() > 0)
        return topRowNow() / height();
    return stored().splitFrac;
}

double CompactLayout::timelineWanted() const
{
    const QList<TimelineRow> rows = TimelineRows::compute(model_.project(), model_.viewport());
    // Three tracks from the lowest video track, where imports land (Video 1 with its effect lane,
    // then the audio tracks under it); the last three where fewer follow it.
    const QList<Track>& tracks = model_.project().tracks;
    // The loop keeps the last video track it meets. With video, video, audio, audio it stops at
    // index 1 and the range is 1 to 3; with video, video, audio, index 1 is pulled back to 0 to
    // make three. With no tracks, last is -1, no row matches and the rows' height stays 0.
    int first = 0;
    for (int i = 0; i < tracks.size(); ++i)
        if (tracks[i].kind == TrackKind::video)
            first = i;
    first = std::max(0, std::min(first, int(tracks.size()) - 3));
    const int last = std::min(first + 2, int(tracks.size()) - 1);
    double top = 0;
    double bottom = 0;
    for (const TimelineRow& row : rows) {
        if (row.kind != TimelineRow::Kind::track || row.trackIndex < first || row.trackIndex > last)
            continue;
        if (row.trackIndex == first)
            top = row.y;
        // Ends as the bottom of the last matching row, so the rows must come from top to bottom.
        // Rows of other kinds between the tracks are skipped here, yet their height is counted in
        // bottom - top.
        bottom = row.bottom();
    }
    // The track area is the one part that gives up height: its least, swapped for what the rows,
    // the ruler and the zoom bar want.
    const QWidget* area = timeline_->trackArea()->parentWidget();
    const double areaWanted = TimelineMetrics::ruler + (bottom - top) + timeline_->bar()->sizeHint().height();
    // If the least height is 300 with 120 of it for the track area, and the area wants 200, the
    // result is 380 plus the handle. An area that wants less than its least changes nothing.
    return timeline_->minimumSizeHint().height() + std::max(0.0, areaWanted - area->minimumHeight())
        + CompactSizes::splitterThickness;
}

// Without a stored split the row is sized from what the timeline wants; once one is stored, its
// fraction decides. Both ways also pass on the timeline's least height with the handle.
double CompactLayout::topRowNow() const
{
    const Workspace& ws = workspace_;
    const bool timelineDocked = ws.isDocked(Module::timeline);
    const double least = timeline_->minimumSizeHint().height() + CompactSizes::splitterThickness;
    if (!defaults_.number(CompactSizes::splitKey))
        return CompactSizes::firstTopRow(height(), timelineWanted(), topRowShown(), timelineDocked, least);
    return CompactSizes::topRowHeight(height(), stored().splitFrac, topRowShown(), timelineDocked, least);
}

void CompactLayout::fitFirstStart()
{
    // Waits for a visible window with a real height, since before that there is nothing to measure
    // against.
    if (firstStartFitted_ || !isVisible() || height() <= 0)
        return;
    // Set before the work, because undocking the mixer changes the timeline's least size and can
    // lead back here through relayout(). It also makes this the only attempt, even if the
    // conditions below fail.
    firstStartFitted_ = true;
    const Workspace& ws = workspace_;
    if (defaults_.number(CompactSizes::splitKey) || defaults_.boolValue(TimelinePanel::mixerDockedKey)
        || !timeline_->mixerDock() || !topRowShown() || !ws.isDocked(Module::timeline))
        return;
    // The mixer leaves the timeline only when the window is too low for the wanted tracks with it
    // docked.
    if (!CompactSizes::holdsTimeline(height(), timelineWanted()))
        timeline_->setMixerDocked(false);
}

// A docked inspector that is hidden does not count. One docked pane is enough to keep the row, in
// which an undocked viewer is then replaced by its placeholder.
bool CompactLayout::topRowShown() const
{
    const Workspace& ws = workspace_;
    return ws.isDocked(Module::browser) || ws.isDocked(Module::viewer)
        || (ws.isDocked(Module::inspector) && !ws.inspectorHidden());
}

void CompactLayout::dragBrowser(double translation)
{
    // The width is noted at the first step, and each translation is applied to that start. From
    // 250, steps reporting 10 and then 25 both count from 250 and do not add up to 35.
    if (!startB_)
        startB_ = browserW();
    defaults_.setNumber(CompactSizes::browserKey, CompactSizes::dragBrowser(*startB_, translation, width()));
    relayout();
}

void CompactLayout::dragInspector(double translation)
{
    // Starts from the width on screen, which can be below the stored one when the viewer needed
    // room; the stored width would make the handle jump.
    if (!startI_)
        startI_ = inspectorW();
    defaults_.setNumber(
        CompactSizes::inspectorKey, CompactSizes::dragInspector(*startI_, translation, width()));
    relayout();
}

void CompactLayout::dragSplit(double translation)
{
    if (!startF_)
        startF_ = splitFrac();
    // Storing the key also ends the first-start sizing, as topRowNow() follows the stored fraction
    // from here on.
    defaults_.setNumber(CompactSizes::splitKey, CompactSizes::dragSplit(*startF_, translation, height()));
    relayout();
}

// Without this the next drag would start from the sizes noted for the last one.
void CompactLayout::endDrags()
{
    startB_.reset();
    startI_.reset();
    startF_.reset();
}

bool CompactLayout::event(QEvent* event)
{
    // A pane's least size changed (the docked mixer shown or hidden): the split follows.
    if (event->type() == QEvent::LayoutRequest)
        relayout();
    return QWidget::event(event);
}

void CompactLayout::resizeEvent(QResizeEvent* event)
{
    // By now width() and height() already give the new size, which relayout() reads.
    QWidget::resizeEvent(event);
    relayout();
}

void CompactLayout::relayout()
{
    const Workspace& ws = workspace_;
    const double W = width();
    const double H = height();
    const double bar = CompactSizes::splitterThickness;
    const bool top = topRowShown();
    const bool timelineDocked = ws.isDocked(Module::timeline);
    const bool browserDocked = ws.isDocked(Module::browser);
    const bool viewerDocked = ws.isDocked(Module::viewer);
    const bool inspectorShown = ws.isDocked(Module::inspector) && !ws.inspectorHidden();
    // Must come before the row height is worked out, as it may undock the mixer and so lower what
    // the timeline needs.
    fitFirstStart();
    // The timeline with its docked mixer asks for the strips' height and a lane over the least;
    // until a split is stored, for its first three tracks too.
    const double topH = topRowNow();

    // A hidden widget keeps its old geometry. Negative sizes, which a very small window can
    // produce, are held to 0.
    auto place = [](QWidget* w, bool shown, double x, double y, double width, double height) {
        w->setVisible(shown);
        if (shown)
            w->setGeometry(QRectF(x, y, std::max(0.0, width), std::max(0.0, height)).toRect());
    };

    // left and right close in on the viewer's space as side panes are placed; a pane that is not
    // shown leaves its strip to the viewer.
    double left = 0;
    double right = W;
    if (browserView_)
        browser_->setVisible(false);
    place(browserView_ ? browserView_ : static_cast<QWidget*>(browser_), top && browserDocked, 0, 0,
        browserW(), topH);
    place(browserSplit_, top && browserDocked, browserW(), 0, bar, topH);
    if (top && browserDocked)
        left = browserW() + bar;
    place(inspector_, top && inspectorShown, W - inspectorW(), 0, inspectorW(), topH);
    place(inspectorSplit_, top && inspectorShown, W - inspectorW() - bar, 0, bar, topH);
    if (top && inspectorShown)
        right = W - inspectorW() - bar;
    // The viewer and its placeholder share one rectangle, and at most one of them is shown.
    place(viewer_, top && viewerDocked, left, 0, right - left, topH);
    place(viewerPlaceholder_, top && !viewerDocked, left, 0, right - left, topH);

    const bool split = top && timelineDocked;
    place(rowSplit_, split, 0, topH, W, bar);
    // With no top row the timeline starts at 0 and fills the window.
    const double timelineTop = top ? topH + bar : 0;
    place(timeline_, timelineDocked, 0, timelineTop, W, H - timelineTop);
    // Shown only when nothing is docked in either row, so the window is not left empty.
    place(timelinePlaceholder_, !timelineDocked && !top, 0, 0, W, H);
}

} // namespace tx
