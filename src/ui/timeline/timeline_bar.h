// The strip under the track area: zoom slider (ln pps over ln 2 … ln 600, anchored on the
// playhead), Fit, the scroll slider (disabled when there is nothing to scroll), the track-height
// slider and the previous/next edit keys. Follows the model's viewport signal. Main thread only.
#pragma once

#include "ui/kit/themed.h"

#include <QWidget>

class QSlider;

namespace tx {

class EditorModel;
class Key;

class TimelineBar : public QWidget, public Themed {
    Q_OBJECT
public:
    static constexpr int sliderSteps = 1000; // resolution of the zoom and height sliders

    TimelineBar(EditorModel& model, const Look& look, QWidget* parent = nullptr);

    void setLook(const Look& look) override;
    void setMaxScroll(double maxScroll);
    QSlider* zoomSlider() const { return zoom_; }
    QSlider* scrollSlider() const { return scroll_; }
    QSlider* heightSlider() const { return height_; }

private:
    void sync();

    EditorModel& model_;
    Look look_;
    double maxScroll_ = 0;
    QSlider* zoom_;
    QSlider* scroll_;
    QSlider* height_;
    QList<Key*> keys_;
    bool syncing_ = false;
};

} // namespace tx
