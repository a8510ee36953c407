// The 30-point strip above the lanes: ticks and labels for the zoom, the markers as flags, the
// playhead handle; a click or drag scrubs, a secondary click opens the marker menu. Its x runs from
// the left edge of the visible lanes; it is given the shown scroll S by the panel. Repaints: the
// viewport and the document repaint all; a clock tick repaints the handle's old and new places.
// Main thread only.
#pragma once

#include "ui/kit/themed.h"

#include <QWidget>

namespace tx {

class EditorModel;

class Ruler : public QWidget, public Themed {
    Q_OBJECT
public:
    static constexpr double handleWidth = 16;
    static constexpr double handleHeight = 14;

    Ruler(EditorModel& model, const Look& look, QWidget* parent = nullptr);

    void setLook(const Look& look) override;
    void setScroll(double shownScrollX);
    QSize sizeHint() const override { return {400, 30}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QRect handleRect(double t) const;
    void playheadMoved(double t);

    EditorModel& model_;
    Look look_;
    double scroll_ = 0;
    double shownPlayhead_ = 0;
    bool scrubbing_ = false;
};

} // namespace tx
