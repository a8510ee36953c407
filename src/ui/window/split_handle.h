// A thin bar between two panes that the user drags: vertical bars move sideways, horizontal bars
// up and down. Reports the total translation since the press, on every move, and the end of the
// drag. Main thread only.
#pragma once

#include "ui/kit/themed.h"
#include "ui/theme/look.h"

#include <QWidget>
#include <functional>

namespace tx {

class SplitHandle : public QWidget, public Themed {
    Q_OBJECT
public:
    SplitHandle(bool vertical, const Look& look, std::function<void(double)> onDrag,
        std::function<void()> onEnd, QWidget* parent = nullptr);
    void setLook(const Look& look) override;
    bool vertical() const { return vertical_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool vertical_;
    Look look_;
    std::function<void(double)> onDrag_;
    std::function<void()> onEnd_;
    double pressAt_ = 0;
    bool dragging_ = false;
};

} // namespace tx
