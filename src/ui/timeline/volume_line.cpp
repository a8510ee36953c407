/*
 * Maps a clip's volume keys to dots on its block and turns a vertical dot drag back into a level.
 * The painted preview and the stored result share dragged(), so both follow the same scale and
 * limits. A dot's index refers to a sorted copy, so edits find their key by time instead.
 */
#include "ui/timeline/volume_line.h"

#include "editor/editor_document.h"

#include <QLineF>
#include <algorithm>
#include <cmath>

namespace tx {

namespace {

QList<Keyframed::Key> sorted(QList<Keyframed::Key> keys)
{
    // Stable, so keys with equal times keep their stored order and with it their drawing order.
    std::stable_sort(
        keys.begin(), keys.end(), [](const Keyframed::Key& a, const Keyframed::Key& b) { return a.t < b.t; });
    return keys;
}

// Applies `change` to the first key within VolumeLine::sameTime of t; whether there was one.
template <typename Change> bool atKey(Keyframed& volume, double t, Change change)
{
    for (Keyframed::Key& k : volume.keys)
        if (std::abs(k.t - t) < VolumeLine::sameTime) {
            change(k);
            return true;
        }
    return false;
}

} // namespace

double VolumeLine::y(double v, double height)
{
    // Written as a negation so that NaN, which fails every comparison, also lands at the bottom.
    if (!(v >= 0))
        return height;
    // Gains above 2 stay at the top edge. At height 40, gain 1.5 gives y = 10.
    return (1 - std::min(v, 2.0) / 2) * height;
}

QList<VolumeLine::Dot> VolumeLine::dots(const Clip& clip, double pps, double height)
{
    QList<Dot> list;
    const Keyframed& volume = clip.volume;
    if (volume.keys.isEmpty()) {
        list.append({-1, 0, QPointF(clip.duration * pps / 2, y(volume.value, height))});
        return list;
    }
    const QList<Keyframed::Key> keys = sorted(volume.keys);
    for (int i = 0; i < keys.size(); ++i)
        list.append({i, keys[i].t, QPointF(keys[i].t * pps, y(keys[i].v, height))});
    return list;
}

std::optional<VolumeLine::Dot> VolumeLine::at(const Clip& clip, double pps, double height, QPointF p)
{
    const QList<Dot> all = dots(clip, pps, height);
    // Later dots are drawn over earlier ones.
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (QLineF(it->centre, p).length() <= grab)
            return *it;
    return std::nullopt;
}

double VolumeLine::dragged(double old, double dy, double height)
{
    if (height <= 0)
        return old;
    // Up is negative dy, hence the minus: at height 40, dragging gain 1 by -10 gives 1.5.
    return std::max(std::min(old - dy / height * 2, 2.0), 0.0);
}

void VolumeLine::dragEnded(
    EditorDocument& document, const Clip& clip, const Dot& dot, double dy, double height)
{
    if (dot.index < 0) {
        const double n = dragged(clip.volume.value, dy, height);
        (void)document.update(clip.id, [n](Clip& c) { c.volume.value = n; });
        return;
    }
    std::optional<double> old;
    Keyframed volume = clip.volume;
    // Reads the starting level from a local copy; if that clip has no key at the dot's time, no
    // update is made.
    atKey(volume, dot.t, [&old](const Keyframed::Key& k) { old = k.v; });
    if (!old)
        return;
    const double t = dot.t;
    // The new level is fixed before the update, from the clip passed in. The update then searches
    // the document's clip again by time and changes nothing if the key is gone.
    const double n = dragged(*old, dy, height);
    (void)document.update(
        clip.id, [t, n](Clip& c) { atKey(c.volume, t, [n](Keyframed::Key& k) { k.v = n; }); });
}

Keyframed VolumeLine::removed(Keyframed volume, double t)
{
    volume.keys.removeIf([t](const Keyframed::Key& k) { return std::abs(k.t - t) < sameTime; });
    // One key describes a constant level, so it is folded into the base: keys 0.5 at 1 s and 1.5
    // at 3 s, with the first removed, leave base 1.5. When no key is left, the existing base value
    // stands.
    if (volume.keys.size() == 1) {
        volume.value = volume.keys.first().v;
        volume.keys.clear();
    }
    return volume;
}

void VolumeLine::remove(EditorDocument& document, const Clip& clip, double t)
{
    (void)document.update(clip.id, [t](Clip& c) { c.volume = removed(c.volume, t); });
}

Clip VolumeLine::preview(Clip clip, const Dot& dot, double dy, double height)
{
    // Works on the by-value copy, so the document stays untouched during the drag.
    if (dot.index < 0)
        clip.volume.value = dragged(clip.volume.value, dy, height);
    else
        atKey(clip.volume, dot.t, [&](Keyframed::Key& k) { k.v = dragged(k.v, dy, height); });
    return clip;
}

} // namespace tx
