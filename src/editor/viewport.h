// The timeline viewport: the zoom in points per second, the horizontal scroll in points, the
// lanes' width and the scale of the track heights, and the heights of a track's lanes that follow
// from it. A time t is drawn at x = t * pps - scrollX points from the left edge of the lanes.
//
// Owned by EditorModel; a view that draws along the timeline connects to changed() itself. It reads
// the playhead from the transport's clock and the duration from the model's project. Main thread
// only.
#pragma once

#include <QObject>
#include <optional>

namespace tx {

class PlayheadClock;
struct Project;
struct Track;

class Viewport : public QObject {
    Q_OBJECT
public:
    static constexpr double minPps = 2;
    static constexpr double maxPps = 600;

    // Both outlive the viewport: the model owns all three.
    Viewport(const Project& project, const PlayheadClock& playhead);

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

    // Lane heights in points: a track's lane (scaled by trackScale) and its effect lane (not
    // scaled; 0 when it has none: an audio track, or one whose effect lane is hidden).
    static constexpr double fxLaneRow = 15; // one row of effect blocks
    double videoTrackHeight() const;
    double audioTrackHeight() const;
    double laneHeight(const Track& track) const;
    static double fxLaneHeight(const Track& track);

    void fitProject();
    // Zooms by the factor keeping the time `around` (else the playhead) where it stands.
    void zoom(double factor, std::optional<double> around = std::nullopt);
    // Turns a page when the playhead nears the right edge or leaves the view to the left.
    void follow();

signals:
    // Emitted after pps, scrollX or trackScale is stored, also when unchanged.
    void changed();

private:
    const Project& project_;
    const PlayheadClock& playhead_;
    double pps_ = 80;
    double scrollX_ = 0;
    double timelineWidth_ = 800;
    double trackScale_ = 1.0;
};

} // namespace tx
