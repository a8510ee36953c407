// The recessed ground a list sits in: the look's well colour at 0.6 in a rectangle with corners
// rounded 6 points. Lay the list out inside it; paint() draws the same ground for a view that
// paints it behind a child of its own. Main thread only.
#pragma once

#include "ui/kit/themed.h"

#include <QWidget>

class QPainter;

namespace tx {

class Well : public QWidget, public Themed {
    Q_OBJECT
public:
    static constexpr double radius = 6; // points
    static constexpr float opacity = 0.6f; // of the look's well colour

    explicit Well(const Look& look, QWidget* parent = nullptr);

    void setLook(const Look& look) override;
    static void paint(QPainter& painter, const QRectF& rect, const Look& look);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Look look_;
};

} // namespace tx
