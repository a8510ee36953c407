// Our own icon set, keyed by the symbol names the interface uses ("plus", "chevron.right",
// "trash", ...); the names double as accessibility names. Each icon is drawn with a QPainterPath in
// a 16 × 16 design box scaled into the target rectangle, filled or stroked in one colour. An
// unknown name draws nothing. Main thread (any thread with its own QPainter).
#pragma once

#include <QColor>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;

namespace tx::IconPainter {

// Every name this painter draws, in a stable order.
const QStringList& names();
bool has(const QString& name);

// Draws the icon centred in `rect`, as large as fits a square.
void paint(QPainter& p, const QRectF& rect, const QString& name, const QColor& color);

} // namespace tx::IconPainter
