// The symbols of the browser's views: the kit's icons, and those only the browser draws (film,
// waveform, photo, …). Main thread only.
#pragma once

#include <QColor>
#include <QRectF>
#include <QString>

class QPainter;

namespace tx::BrowserIcons {

// Draws the symbol centred in rect, as large as fits a square.
void paint(QPainter& p, const QRectF& rect, const QString& name, const QColor& color);

} // namespace tx::BrowserIcons
