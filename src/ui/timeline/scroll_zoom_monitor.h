// Turns wheel and pinch events over the timeline's lanes or ruler into zooming and horizontal
// scrolling, leaving vertical scrolling to the track area. An event filter on the application,
// installed while the panel is shown; it reads the panel's shared geometry on every event and
// applies ScrollZoomDecision to the timeline viewport. Ctrl or Alt with the wheel zooms (Alt-wheel is taken
// by some window managers; Ctrl still works there). Main thread only.
#pragma once

#include <QObject>
#include <memory>

namespace tx {

class TimelineGeometry;
class Viewport;

class ScrollZoomMonitor : public QObject {
    Q_OBJECT
public:
    ScrollZoomMonitor(
        Viewport& viewport, std::shared_ptr<TimelineGeometry> geometry, QObject* parent = nullptr);
    ~ScrollZoomMonitor() override;

    // Installs the filter once; a second call while installed does nothing.
    void install();
    void remove();
    bool installed() const { return installed_; }

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Viewport& viewport_;
    std::shared_ptr<TimelineGeometry> geometry_;
    bool installed_ = false;
};

} // namespace tx
