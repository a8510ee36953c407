/*
 * Computes what the ruler shows without drawing it: ticks, labels, marker positions and
 * context-menu entries. stepFor picks the step from the zoom, ticks walks whole multiples of it
 * across the view, and label formats the major ones.
 */
#include "ui/timeline/ruler_scale.h"
#include "editor/refusal.h"

#include "editor/editor_model.h"

#include <cmath>
#include <cstdlib>

namespace tx {

RulerScale::Step RulerScale::stepFor(double p)
{
    // The bounds are exclusive: at p = 120 the step is 1 s with labels every 5 s, at 121 it is 0.5
    // s. Each row keeps labelEvery at five steps, which ticks relies on through i % 5.
    if (p > 300)
        return {0.2, 1};
    if (p > 120)
        return {0.5, 2.5};
    if (p > 50)
        return {1, 5};
    if (p > 20)
        return {2, 10};
    if (p > 8)
        return {5, 25};
    if (p > 3)
        return {15, 75};
    return {60, 300};
}

QList<RulerTick> RulerScale::ticks(double pps, double scrollX, double width)
{
    QList<RulerTick> out;
    if (!(pps > 0))
        return out;
    const double step = stepFor(pps).step;
    const double end = (scrollX + width) / pps;
    // The first tick may lie left of the edge; the panel clips it.
    for (long long i = static_cast<long long>(std::floor(scrollX / pps / step)); double(i) * step <= end;
         ++i) {
        // Multiplying the index avoids the rounding error that repeated adding would pile up. With
        // pps = 100 and scrollX = 250 the step is 1 and i starts at 2, so the first tick has t = 2
        // and x = −50.
        RulerTick tick;
        tick.t = double(i) * step;
        tick.x = tick.t * pps - scrollX;
        tick.major = i % 5 == 0;
        if (tick.major)
            tick.label = label(tick.t, step);
        out.append(tick);
    }
    return out;
}

QString RulerScale::label(double t, double step)
{
    const long long n = static_cast<long long>(t); // whole seconds, towards zero
    const long long minutes = n / 60;
    const long long seconds = std::llabs(n % 60);
    if (step < 1) {
        // With t = 62.5 and step 0.5, n is 62 and tenths is 5, which gives "1:02.5".
        const long long tenths = std::llabs(std::llround(t * 10) % 10);
        return QString::asprintf("%lld:%02lld.%lld", minutes, seconds, tenths);
    }
    return QString::asprintf("%lld:%02lld", minutes, seconds);
}

QList<double> RulerScale::markerXs(const QList<Marker>& markers, double pps, double scrollX, double width)
{
    QList<double> xs;
    for (const Marker& m : markers) {
        const double x = m.t * pps - scrollX;
        if (x > -markerMargin && x < width + markerMargin)
            xs.append(x);
    }
    return xs;
}

QList<MenuItem> RulerScale::menu(EditorModel& model)
{
    const QList<Marker> markers = model.markers();
    const double playhead = model.playhead();
    std::optional<QUuid> atPlayhead;
    for (const Marker& m : markers)
        if (std::abs(m.t - playhead) < markerTolerance) {
            atPlayhead = m.id;
            break;
        }
    EditorModel* target = &model;
    QList<MenuItem> items;
    items.append(MenuItem::entry(
        QStringLiteral("Add Marker at Playhead"), [target] { showRefusal(*target, target->addMarker()); }));
    // The id is fixed when the menu is built, so the entry removes that marker even if the
    // playhead has moved since.
    items.append(MenuItem::entry(
        QStringLiteral("Remove Marker at Playhead"),
        [target, atPlayhead] {
            if (atPlayhead)
                showRefusal(*target, target->removeMarker(*atPlayhead));
        },
        atPlayhead.has_value()));
    items.append(MenuItem::entry(
        QStringLiteral("Cut at All Markers"), [target] { showRefusal(*target, target->cutAtMarkers()); },
        !markers.isEmpty()));
    items.append(MenuItem::entry(
        QStringLiteral("Clear All Markers"), [target] { showRefusal(*target, target->clearMarkers()); },
        !markers.isEmpty()));
    return items;
}

} // namespace tx
