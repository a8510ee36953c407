// The whole timeline module: sequence tabs, toolbar, the ruler row (corner and ruler), the track
// area (header column and lanes, scrolling vertically together; the lanes alone move sideways) and
// the zoom bar, on a screwed panel, and under it the docked mixer while "tx.mixerDocked" is on. It
// owns no document data: it derives W, C, M and S from the area's width and the model, hands them
// to its children, and writes back only the model's timelineWidth, the shared geometry for the
// scroll/zoom monitor and, while playing, follow(). The sheets the toolbar's menus ask for are the
// panel's own state: one at a time, made when asked for and destroyed when closed.
// Rows are recomputed on document and viewport changes; a clock tick reaches only the views that
// show the playhead. The track area scrolls when the user scrolls it, and by itself only to show a
// clip just placed out of sight, never after an edit. Main thread only.
#pragma once

#include "ui/kit/panel.h"
#include "ui/timeline/timeline_drop_services.h"
#include "ui/timeline/timeline_metrics.h"
#include "ui/timeline/timeline_sheets.h"
#include "ui/timeline/toolbar_model.h"

#include <QPointer>
#include <QUuid>
#include <optional>

#include <memory>

class QScrollArea;

namespace tx {

class EditorModel;
class Ruler;
class RulerCorner;
class ScrollZoomMonitor;
class SequenceTabs;
class TimelineBar;
class TimelineGeometry;
class TimelineToolbar;
class TrackHeaderColumn;
class TrackLanesView;

class TimelinePanel : public Panel {
    Q_OBJECT
public:
    static inline const QString mixerDockedKey = QStringLiteral("tx.mixerDocked");

    TimelinePanel(
        EditorModel& model, const Look& look, TimelineDropServices services = {}, QWidget* parent = nullptr);
    ~TimelinePanel() override;

    void setLook(const Look& look) override;

    const TimelineMetrics& metrics() const { return metrics_; }
    const TimelineGeometry& geometry() const { return *geometry_; }
    ScrollZoomMonitor& monitor() const { return *monitor_; }
    Ruler* ruler() const { return ruler_; }
    RulerCorner* corner() const { return corner_; }
    TrackHeaderColumn* headers() const { return headers_; }
    TrackLanesView* lanes() const { return lanes_; }
    TimelineBar* bar() const { return bar_; }
    TimelineToolbar* toolbar() const { return toolbar_; }
    QScrollArea* trackArea() const { return scroll_; }

    bool mixerDocked() const;
    void setMixerDocked(bool docked);
    // The docked mixer while shown, else null.
    QWidget* mixerDock() const { return mixer_; }

    // The menus' items, sheets, undock key and docked mixer of other subsystems.
    void setHosted(const TimelineSheets& sheets);
    bool showAutoEdit() const { return showAutoEdit_; }
    const std::optional<CaptionsVoiceSheet>& cvSheet() const { return cvSheet_; }
    bool showReframe() const { return showReframe_; }
    // The sheet shown now, else null.
    QWidget* sheet() const { return sheet_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void layoutArea();
    void refreshRows();
    void refreshGeometry();
    ToolbarModel::Context toolbarContext();
    void refreshMixer();
    // Caps the docked mixer's height so that the lanes keep room for three tracks, down to the
    // mixer's least height (the docked mixer's is its full height: its strips stay whole).
    void fitMixer();
    // Scrolls the lanes up or down, as little as needed, to show the track's whole row.
    void revealTrack(int trackIndex);
    // Brings the bottom video track and the audio tracks under it into view at the first show.
    void revealWhereClipsLand();
    // A clip was just placed: its track is brought into view when it is out of sight.
    void revealPlaced(const QUuid& clip);
    // Shows the sheet `make` builds, closing any other first, then runs `shown` to set its flag;
    // the sheet's close function clears the flags.
    void present(
        const std::function<QWidget*(TimelineSheets::Close)>& make, const std::function<void()>& shown);
    void closeSheet();

    EditorModel& model_;
    std::shared_ptr<TimelineGeometry> geometry_;
    std::unique_ptr<ScrollZoomMonitor> monitor_;
    TimelineMetrics metrics_;
    double rowsScale_ = 0; // the track scale the rows were computed for
    SequenceTabs* tabs_;
    TimelineToolbar* toolbar_;
    QWidget* area_;
    RulerCorner* corner_;
    Ruler* ruler_;
    QScrollArea* scroll_;
    QWidget* content_;
    TrackHeaderColumn* headers_;
    TrackLanesView* lanes_;
    TimelineBar* bar_;
    QWidget* mixerSlot_;
    QPointer<QWidget> mixer_;
    TimelineSheets hosted_;
    bool showAutoEdit_ = false;
    std::optional<CaptionsVoiceSheet> cvSheet_;
    bool showReframe_ = false;
    QPointer<QWidget> sheet_;
    bool audioRevealed_ = false; // the first audio track was brought into view once shown
};

} // namespace tx
