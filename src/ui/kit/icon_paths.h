// The drawing pieces of our icon set, shared by its tables (icon_painter.cpp for the controls,
// icon_symbols.cpp for the help chapters, the inspector, the panels and the cover maker,
// icon_browser.cpp for the browser). Design box: 16 × 16, y down; an outline icon is stroked 1.8
// units wide (unless its entry says otherwise) with round caps and joins, a filled one is filled
// whole. Internal to the kit.
#pragma once

#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPolygonF>
#include <QString>
#include <QTransform>
#include <functional>
#include <initializer_list>
#include <map>

namespace tx::IconPaths {

struct Icon {
    bool filled;
    std::function<QPainterPath()> path;
    double width = 1.8; // of an outline's stroke, in design units
};
using Table = std::map<QString, Icon>;

// The symbols of the help chapters, the inspector, the floating panels and the cover maker.
const Table& symbolIcons();
// The symbols of the browser's cards and rows (film, import tray, conversion states).
const Table& browserIcons();

inline QPainterPath chevron(QPointF a, QPointF b, QPointF c)
{
    QPainterPath p(a);
    p.lineTo(b);
    p.lineTo(c);
    return p;
}

inline QPainterPath circle(QPointF centre, double r)
{
    QPainterPath p;
    p.addEllipse(centre, r, r);
    return p;
}

inline QPainterPath polygon(std::initializer_list<QPointF> points)
{
    QPainterPath p;
    p.addPolygon(QPolygonF(QList<QPointF>(points)));
    p.closeSubpath();
    return p;
}

inline QPainterPath roundRect(const QRectF& r, double radius = 1.5)
{
    QPainterPath p;
    p.addRoundedRect(r, radius, radius);
    return p;
}

inline void line(QPainterPath& p, QPointF a, QPointF b)
{
    p.moveTo(a);
    p.lineTo(b);
}

// A plus (or, without the upright, a minus) of half-width `arm` centred on `c`.
inline void plusSign(QPainterPath& p, QPointF c, double arm, bool upright = true)
{
    line(p, c - QPointF(arm, 0), c + QPointF(arm, 0));
    if (upright)
        line(p, c - QPointF(0, arm), c + QPointF(0, arm));
}

// Left-right mirror inside the design box (backward and forward pairs share one drawing).
inline QPainterPath mirrored(const QPainterPath& p)
{
    return QTransform(-1, 0, 0, 1, 16, 0).map(p);
}

// Swaps x and y: a horizontal drawing becomes its vertical twin.
inline QPainterPath transposed(const QPainterPath& p)
{
    return QTransform(0, 1, 1, 0, 0, 0).map(p);
}

// The area an outline covers when stroked, for filled icons that mix outlines and fills.
inline QPainterPath stroked(const QPainterPath& outline, double width = 1.8)
{
    QPainterPathStroker s;
    s.setWidth(width);
    s.setCapStyle(Qt::RoundCap);
    s.setJoinStyle(Qt::RoundJoin);
    return s.createStroke(outline);
}

// A filled shape with a stroked mark cut out of it, so the mark shows the background.
inline QPainterPath knockout(const QPainterPath& shape, const QPainterPath& mark)
{
    return shape.subtracted(stroked(mark));
}

} // namespace tx::IconPaths
