// The timeline viewport: the zoom in points per second, the horizontal scroll in points, the
// lanes' width and the scale of the track heights. A time t is drawn at x = t * pps - scrollX
// points from the left edge of the lanes.
//
// Owned by EditorModel, which forwards changed() as its viewportChanged(). It reads the playhead
// and the project's duration from the model. Main thread only.
#pragma once

#include <QObject>
#include <optional>

namespace tx {

class EditorModel;

class Viewport : public QObject {
    Q_OBJECT
public:
    static constexpr double minPps = 2;
    static constexpr double maxPps = 600;

    explicit Viewport(const EditorModel& model);

    double pps() const { return pps_; }
    void setPps(double pps);
    double scrollX() const { return scrollX_; }
    void setScrollX(double x);
    // Points; set by the timeline as it lays out its lanes.
    double timelineWidth() const { return timelineWidth_; }
    void setTimelineWidth(double width) { timelineWidth_ = width; }
    // Multiplies the video and audio track heights.
    double trackScale() const { return trackScale_; }
    void setTrackScale(double scale);

    void fitProject();
    // Zooms by the factor keeping the time `around` (else the playhead) where it stands.
    void zoom(double factor, std::optional<double> around = std::nullopt);
    // Turns a page when the playhead nears the right edge or leaves the view to the left.
    void follow();

signals:
    // Emitted after pps, scrollX or trackScale is stored, also when unchanged.
    void changed();

private:
    const EditorModel& model_;
    double pps_ = 80;
    double scrollX_ = 0;
    double timelineWidth_ = 800;
    double trackScale_ = 1.0;
};

} // namespace tx
