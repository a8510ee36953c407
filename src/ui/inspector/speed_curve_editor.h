// The small graph of a clip's speed ramp in the speed section: the ramp's points on a logarithmic
// speed axis from 0.05× (bottom) to 20× (top) with real time in the middle, reshaped with the mouse.
// Dragging a dot (after 10 points of movement) changes its speed and, for inner dots, its place
// between its neighbours; a double-click adds a dot; an inner dot's context menu removes it. A drag
// changes only the drawn copy until release, which commits it through setRamp: one model change
// per gesture. Main thread only.
#pragma once

#include "model/clip.h"
#include "ui/kit/themed.h"
#include "ui/theme/look.h"

#include <QWidget>
#include <optional>

class QLabel;
class QMenu;

namespace tx {

class EditorDocument;

class SpeedCurveEditor : public QWidget, public Themed {
    Q_OBJECT
public:
    static constexpr int graphHeight = 110; // points
    static constexpr double dotSize = 10; // points
    static constexpr double dragStart = 10; // points of movement before a drag begins
    static constexpr int leastWidth = 120; // points
    static inline const QString hint = QStringLiteral(
        "Drag the dots up (faster) or down (slower). Double-click to add a dot; right-click a dot to "
        "remove it. The clip keeps the same footage and its length changes to fit.");

    SpeedCurveEditor(EditorDocument& model, const Clip& clip, const Look& look, QWidget* parent = nullptr);

    void setLook(const Look& look) override;
    void setClip(const Clip& clip);
    // The graph and every line of the hint at the editor's width.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The drawn points: the drag's copy while one runs, else the clip's normalised ramp.
    QList<SpeedPoint> points() const;
    // max(Clip::minRate, speed): a point's effective speed is base × s.
    double base() const;
    bool dragging() const { return live_.has_value(); }
    // The graph's box in this widget's coordinates, and a point's centre in it.
    QRectF box() const;
    QPointF centre(const SpeedPoint& p) const;

    // The context menu of dot i: "Remove This Point" for an inner dot, and its speed (disabled).
    void fillMenu(QMenu& menu, int dot);

    // Vertical position of a speed in a box of that height (y down), and its inverse.
    static double y(double speed, double height);
    static double s(double position, double height);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    int dotAt(QPointF at) const;
    void dragTo(QPointF at);

    EditorDocument& model_;
    Clip clip_;
    Look look_;
    QLabel* hint_;
    std::optional<QList<SpeedPoint>> live_;
    int pressed_ = -1; // the dot under the press
    QPointF pressAt_;
};

} // namespace tx
