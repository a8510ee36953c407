#include "ui/kit/icon_painter.h"

#include <QPainter>
#include <QPainterPath>
#include <functional>
#include <map>

namespace tx::IconPainter {

namespace {

// Design box: 16 × 16, y down. Strokes are 2 units wide with round caps unless filled.
struct Icon {
    bool filled;
    std::function<QPainterPath()> path;
};

QPainterPath chevron(QPointF a, QPointF b, QPointF c)
{
    QPainterPath p(a);
    p.lineTo(b);
    p.lineTo(c);
    return p;
}

QPainterPath circle(QPointF centre, double r)
{
    QPainterPath p;
    p.addEllipse(centre, r, r);
    return p;
}

QPainterPath polygon(std::initializer_list<QPointF> points)
{
    QPainterPath p;
    p.addPolygon(QPolygonF(QList<QPointF>(points)));
    p.closeSubpath();
    return p;
}

const std::map<QString, Icon>& icons()
{
    static const std::map<QString, Icon> table {
        {"plus",
            {false,
                [] {
                    QPainterPath p(QPointF(8, 2.5));
                    p.lineTo(8, 13.5);
                    p.moveTo(2.5, 8);
                    p.lineTo(13.5, 8);
                    return p;
                }}},
        {"minus",
            {false,
                [] {
                    QPainterPath p(QPointF(2.5, 8));
                    p.lineTo(13.5, 8);
                    return p;
                }}},
        {"xmark",
            {false,
                [] {
                    QPainterPath p(QPointF(3.5, 3.5));
                    p.lineTo(12.5, 12.5);
                    p.moveTo(12.5, 3.5);
                    p.lineTo(3.5, 12.5);
                    return p;
                }}},
        {"chevron.down",
            {false,
                [] {
                    return chevron({3, 5.5}, {8, 10.5}, {13, 5.5});
                }}},
        {"chevron.up",
            {false,
                [] {
                    return chevron({3, 10.5}, {8, 5.5}, {13, 10.5});
                }}},
        {"chevron.right",
            {false,
                [] {
                    return chevron({5.5, 3}, {10.5, 8}, {5.5, 13});
                }}},
        {"chevron.left",
            {false,
                [] {
                    return chevron({10.5, 3}, {5.5, 8}, {10.5, 13});
                }}},
        {"circle.fill",
            {true,
                [] {
                    return circle({8, 8}, 6);
                }}},
        {"arrowtriangle.right.fill",
            {true,
                [] {
                    return polygon({{4, 2.5}, {13, 8}, {4, 13.5}});
                }}},
        {"play.fill",
            {true,
                [] {
                    return polygon({{4, 2}, {14, 8}, {4, 14}});
                }}},
        {"pause.fill",
            {true,
                [] {
                    QPainterPath p;
                    p.addRoundedRect(QRectF(3.5, 2.5, 3.2, 11), 0.8, 0.8);
                    p.addRoundedRect(QRectF(9.3, 2.5, 3.2, 11), 0.8, 0.8);
                    return p;
                }}},
        {"checkmark.circle.fill",
            {true,
                [] {
                    QPainterPath p = circle({8, 8}, 7);
                    QPainterPath tick(QPointF(4.6, 8.2));
                    tick.lineTo(7.1, 10.7);
                    tick.lineTo(11.6, 5.6);
                    QPainterPathStroker s;
                    s.setWidth(1.8);
                    s.setCapStyle(Qt::RoundCap);
                    s.setJoinStyle(Qt::RoundJoin);
                    return p.subtracted(s.createStroke(tick));
                }}},
        {"trash",
            {false,
                [] {
                    QPainterPath p(QPointF(2.5, 4));
                    p.lineTo(13.5, 4);
                    p.moveTo(6, 4);
                    p.lineTo(6.5, 2);
                    p.lineTo(9.5, 2);
                    p.lineTo(10, 4);
                    p.moveTo(4, 4);
                    p.lineTo(4.8, 14);
                    p.lineTo(11.2, 14);
                    p.lineTo(12, 4);
                    p.moveTo(6.8, 6.5);
                    p.lineTo(7, 11.5);
                    p.moveTo(9.2, 6.5);
                    p.lineTo(9, 11.5);
                    return p;
                }}},
        {"scissors",
            {false,
                [] {
                    QPainterPath p = circle({4.5, 11.5}, 2.3);
                    p.addEllipse(QPointF(11.5, 11.5), 2.3, 2.3);
                    p.moveTo(6.2, 9.8);
                    p.lineTo(12, 2);
                    p.moveTo(9.8, 9.8);
                    p.lineTo(4, 2);
                    return p;
                }}},
        {"magnifyingglass",
            {false,
                [] {
                    QPainterPath p = circle({6.5, 6.5}, 4.5);
                    p.moveTo(9.8, 9.8);
                    p.lineTo(14, 14);
                    return p;
                }}},
        {"pin.fill",
            {true,
                [] {
                    QPainterPath p;
                    p.addEllipse(QPointF(8, 5), 4, 4);
                    p.addPolygon(QPolygonF({QPointF(6.2, 8), QPointF(9.8, 8), QPointF(8, 15)}));
                    p.setFillRule(Qt::WindingFill);
                    return p.simplified();
                }}},
    };
    return table;
}

} // namespace

const QStringList& names()
{
    static const QStringList list = [] {
        QStringList l;
        for (const auto& [name, icon] : icons())
            l << name;
        return l;
    }();
    return list;
}

bool has(const QString& name)
{
    return icons().count(name) != 0;
}

void paint(QPainter& p, const QRectF& rect, const QString& name, const QColor& color)
{
    const auto it = icons().find(name);
    if (it == icons().end() || rect.isEmpty())
        return;
    const double side = std::min(rect.width(), rect.height());
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(rect.center().x() - side / 2, rect.center().y() - side / 2);
    p.scale(side / 16.0, side / 16.0);
    const QPainterPath path = it->second.path();
    if (it->second.filled) {
        p.fillPath(path, color);
    } else {
        QPen pen(color, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.strokePath(path, pen);
    }
    p.restore();
}

} // namespace tx::IconPainter
