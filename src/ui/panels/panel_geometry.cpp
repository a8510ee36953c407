/*
 * Converts panel frames to and from stored text and computes where panels go. The functions keep
 * no state that changes between calls, so they can be used in any order, but the caller must know
 * which vertical direction a rectangle uses, because QRectF does not record it.
 */
#include "ui/panels/panel_geometry.h"

#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace tx::PanelGeometry {

namespace {

QString number(double v)
{
    // QString::number() ignores the user's locale, and the shortest form reads back as exactly the
    // same double.
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

} // namespace

QString rectText(const QRectF& r)
{
    return QStringLiteral("{{%1, %2}, {%3, %4}}")
        .arg(number(r.x()), number(r.y()), number(r.width()), number(r.height()));
}

QRectF rectFromText(const QString& text)
{
    static const QRegularExpression numberPattern(
        QStringLiteral("[-+]?(\\d+\\.?\\d*|\\.\\d+)([eE][-+]?\\d+)?"));
    double v[4] = {0, 0, 0, 0};
    int n = 0;
    // Stops after four numbers; "{{10, 20}, {300" gives 10, 20, 300 and a height of 0.
    for (auto it = numberPattern.globalMatch(text); it.hasNext() && n < 4; ++n)
        v[n] = it.next().captured(0).toDouble();
    return QRectF(v[0], v[1], v[2], v[3]);
}

std::optional<QRectF> frameFromText(const QString& text)
{
    // Every number the text holds, spelt-out infinities and not-a-numbers included.
    static const QRegularExpression numberPattern(
        QStringLiteral("[-+]?(nan|inf(inity)?|(\\d+\\.?\\d*|\\.\\d+)([eE][-+]?\\d+)?)"),
        QRegularExpression::CaseInsensitiveOption);
    QList<double> v;
    for (auto it = numberPattern.globalMatch(text); it.hasNext();) {
        const QString token = it.next().captured(0);
        bool ok = false;
        const double d = token.toDouble(&ok);
        if (!ok || !std::isfinite(d))
            return std::nullopt;
        v.append(d);
    }
    if (v.size() != 4)
        return std::nullopt;
    auto within = [](double d, double least) { return d >= least && d <= frameReach; };
    // The lower bound of within() is inclusive, hence the separate test that refuses a size of 0.
    if (!within(v[0], -frameReach) || !within(v[1], -frameReach) || !(v[2] > 0 && within(v[2], 0))
        || !(v[3] > 0 && within(v[3], 0)))
        return std::nullopt;
    return QRectF(v[0], v[1], v[2], v[3]);
}

QRectF cascaded(const QRectF& remembered, int n)
{
    return remembered.translated(cascadeStep * n, -cascadeStep * n);
}

QRectF besidePointer(QPointF pointer, QSizeF size, int n)
{
    const double left = pointer.x() + 20 + cascadeStep * n;
    const double top = pointer.y() + 40 - cascadeStep * n;
    // With y up, a rectangle's y is its bottom edge. Pointer (100, 500), size 300 × 200 and n = 1
    // give left 148, top 512 and y 312.
    return QRectF(left, top - size.height(), size.width(), size.height());
}

QRectF centred(QSizeF size, const QRectF& screen)
{
    return QRectF(screen.center().x() - size.width() / 2, screen.center().y() - size.height() / 2,
        size.width(), size.height());
}

QRectF keptWithin(const QRectF& frame, const QRectF& area)
{
    if (area.isEmpty())
        return frame;
    // Cutting the size first keeps each clamp's upper bound from falling below its lower one.
    QRectF r(frame.topLeft(),
        QSizeF(std::min(frame.width(), area.width()), std::min(frame.height(), area.height())));
    r.moveLeft(std::clamp(r.left(), area.left(), area.right() - r.width()));
    r.moveTop(std::clamp(r.top(), area.top(), area.bottom() - r.height()));
    return r;
}

QRectF flipped(const QRectF& r, double mainHeight)
{
    // The top edge becomes the new y: with a main height of 1000, y 100 and height 200 give 700,
    // and flipping again gives 100.
    return QRectF(r.x(), mainHeight - (r.y() + r.height()), r.width(), r.height());
}

QPointF flipped(QPointF p, double mainHeight)
{
    return QPointF(p.x(), mainHeight - p.y());
}

} // namespace tx::PanelGeometry
