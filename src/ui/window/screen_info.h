// A screen as the desktop reports it.
#pragma once

#include <QRectF>
#include <QString>

namespace tx {

// In Qt's global coordinates (y down).
struct ScreenInfo {
    QString name; // the localized name shown in menus and the status line
    QRectF frame; // the whole screen
    QRectF visible; // without the desktop's panels and docks
};

} // namespace tx
