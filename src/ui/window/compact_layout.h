// The main window's modules in one window: media browser, viewer and inspector side by side in a
// top row over the timeline, with draggable splits whose positions are user settings
// ("tx.browserW", "tx.inspectorW", "tx.splitFrac"). The stored values are held to the screen
// (written back when the store held something else) and drawn within the drag limits of the
// layout's width, so every pane keeps a visible size. Until a split is stored (a first start) the
// timeline gets the height three tracks (from Video 1) and its docked mixer want, the top row keeping
// at least its least; where the window cannot hold both at the first layout it is shown in, and
// the mixer was never switched, the docked mixer is hidden (its key unlit) so the tracks show.
// Undocked modules leave the layout; the viewer and the timeline leave a placeholder that docks
// them back. Rebuilt on every change of the workspace. Main thread only.
#pragma once

#include "ui/inspector/inspector_hosts.h"
#include "ui/inspector/inspector_view.h"
#include "ui/kit/themed.h"
#include "ui/theme/look.h"
#include "ui/timeline/timeline_drop_services.h"
#include "ui/timeline/timeline_sheets.h"
#include "ui/window/compact_sizes.h"

#include <QWidget>
#include <memory>
#include <optional>

namespace tx {

class Defaults;
class EditorModel;
class ModulePlaceholder;
class Notifications;
class SplitHandle;
class TimelinePanel;
class UndockedPlaceholder;
class ViewerPanel;
class Workspace;

class CompactLayout : public QWidget, public Themed {
    Q_OBJECT
public:
    CompactLayout(EditorModel& model, const Look& look, Workspace& workspace, Defaults& defaults,
        Notifications* hub, TimelineDropServices timeline = {}, const TimelineSheets& sheets = {},
        const InspectorHosts& inspector = {}, QWidget* parent = nullptr);

    void setLook(const Look& look) override;

    // The browser's and inspector's shown widths: their stored ones held to the drag's limits, less
    // what the viewer between needs of them to keep its transport row whole.
    double browserW() const;
    double inspectorW() const;
    // Points the viewer lacks of its least width beside the stored panel widths.
    double viewerShortfall() const;
    // The stored split, else the share of the height the top row has now (a first start).
    double splitFrac() const;
    bool topRowShown() const;
    // The timeline's height that shows three tracks from the lowest video track (Video 1 with its
    // effect lane, Audio 1 and Audio 2) and its docked mixer whole, splitter included.
    double timelineWanted() const;

    ModulePlaceholder* browser() const { return browser_; }
    // Puts the browser module's view in the browser place instead of the placeholder; the layout
    // owns it from then on.
    void setBrowser(QWidget* view);
    QWidget* browserView() const { return browserView_; }
    ViewerPanel* viewer() const { return viewer_; }
    InspectorView* inspector() const { return inspector_; }
    TimelinePanel* timeline() const { return timeline_; }
    UndockedPlaceholder* viewerPlaceholder() const { return viewerPlaceholder_; }
    UndockedPlaceholder* timelinePlaceholder() const { return timelinePlaceholder_; }
    SplitHandle* browserSplit() const { return browserSplit_; }
    SplitHandle* inspectorSplit() const { return inspectorSplit_; }
    SplitHandle* rowSplit() const { return rowSplit_; }

    // The drags, as the splitters report them (tests drive them directly).
    void dragBrowser(double translation);
    void dragInspector(double translation);
    void dragSplit(double translation);
    void endDrags();

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void relayout();
    // The top row's height in the layout's height now.
    double topRowNow() const;
    // At the first layout shown with no split stored and the mixer never switched: hides the
    // docked mixer when the window cannot hold it over three tracks.
    void fitFirstStart();
    // The stored sizes held to their reach (and the store left holding them).
    CompactSizes::Stored stored() const;

    EditorModel& model_;
    Workspace& workspace_;
    Defaults& defaults_;
    ModulePlaceholder* browser_ = nullptr;
    QWidget* browserView_ = nullptr;
    ViewerPanel* viewer_ = nullptr;
    InspectorView* inspector_ = nullptr;
    TimelinePanel* timeline_ = nullptr;
    UndockedPlaceholder* viewerPlaceholder_ = nullptr;
    UndockedPlaceholder* timelinePlaceholder_ = nullptr;
    SplitHandle* browserSplit_ = nullptr;
    SplitHandle* inspectorSplit_ = nullptr;
    SplitHandle* rowSplit_ = nullptr;
    std::optional<double> startB_;
    std::optional<double> startI_;
    std::optional<double> startF_;
    bool firstStartFitted_ = false;
};

} // namespace tx
