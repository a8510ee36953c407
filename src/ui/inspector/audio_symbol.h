// A symbol of our icon set as a QIcon for the buttons and menus of the audio controls.
#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

namespace tx {

QIcon audioSymbol(const QString& name, const QColor& color, int size = 14);

} // namespace tx
