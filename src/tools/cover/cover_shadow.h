// A drop shadow under whatever a paint function draws, as drawing contexts with a shadow state
// give one: the drawing's alpha in the shadow colour, blurred, moved by the offset, then the
// drawing itself on top. The painter's transform applies to the drawing and its shadow alike.
#pragma once

#include <QColor>
#include <QPainter>
#include <QPointF>
#include <functional>

namespace tx {

// offset: in canvas pixels, y down; blur: the shadow's blur radius in pixels (a Gaussian of half
// that sigma). With no blur and no offset only the drawing is made.
void drawWithShadow(QPainter& painter, const std::function<void(QPainter&)>& paint, QPointF offset,
    double blur, const QColor& color);

} // namespace tx
