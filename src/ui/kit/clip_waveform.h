// The sound of a clip's media drawn inside the clip: the peak envelope at 45 % opacity, the
// loudness core at 85 % and a thin centre line at 35 %, all in one colour, composed in one
// offscreen image before it is shown. Never takes mouse events: clicks reach the clip beneath.
// Main thread only.
#pragma once

#include "ui/kit/wave_shape.h"

#include <QColor>
#include <QImage>
#include <QWidget>

namespace tx {

class ClipWaveform : public QWidget {
    Q_OBJECT
public:
    explicit ClipWaveform(QWidget* parent = nullptr);

    // The waveform and the media time span across the widget's width.
    void setWave(int buckets, WaveShape::RangeFn range, double start, double length);
    void setColor(const QColor& color);

    // The drawing at a size: what paintEvent shows.
    QImage render(QSize size) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    WaveShape shape_;
    QColor color_ = Qt::white;
};

} // namespace tx
