// The playhead time on its own observable object, so that the 30 ticks a second of playback and
// the events of a scrub redraw only the views that show the playhead, not every view of the model.
// Main thread only.
#pragma once

#include <QObject>

namespace tx {

class PlayheadClock : public QObject {
    Q_OBJECT
public:
    explicit PlayheadClock(QObject* parent = nullptr)
        : QObject(parent)
    {
    }

    // Seconds of timeline time.
    double t() const { return t_; }
    // Stores the time and notifies, also when it is unchanged (like every published value).
    void setT(double seconds)
    {
        t_ = seconds;
        emit tChanged(t_);
    }

signals:
    void tChanged(double seconds);

private:
    double t_ = 0;
};

} // namespace tx
