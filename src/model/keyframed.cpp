#include "model/keyframed.h"

#include <algorithm>
#include <cmath>

namespace tx {

namespace {
constexpr double shortestSegment = 0.0001; // s: a segment is never treated as shorter
constexpr double replaceWindow = 0.02; // s, strict
constexpr double nearWindow = 0.05; // s, strict

void sortKeys(QList<Keyframed::Key>& keys)
{
    std::stable_sort(
        keys.begin(), keys.end(), [](const Keyframed::Key& a, const Keyframed::Key& b) { return a.t < b.t; });
}
} // namespace

double Keyframed::at(double t) const
{
    if (keys.isEmpty())
        return value;
    if (keys.size() == 1)
        return std::isnan(t) ? value : keys.front().v; // a time that is not a number falls to the base
    // Keys are normally stored sorted; only a document with keys out of order pays for a sorted
    // copy, so evaluation on the render threads does not allocate.
    const auto byTime = [](const Key& a, const Key& b) { return a.t < b.t; };
    QList<Key> resorted;
    if (!std::is_sorted(keys.cbegin(), keys.cend(), byTime)) {
        resorted = keys;
        sortKeys(resorted);
    }
    const QList<Key>& sorted = resorted.isEmpty() ? keys : resorted;
    if (t <= sorted.front().t)
        return sorted.front().v;
    if (t >= sorted.back().t)
        return sorted.back().v;
    for (qsizetype i = 0; i + 1 < sorted.size(); ++i) {
        const Key& a = sorted[i];
        const Key& b = sorted[i + 1];
        if (a.t <= t && t <= b.t) {
            const double span = std::max(b.t - a.t, shortestSegment);
            double u = (t - a.t) / span;
            if (a.smooth)
                u = u * u * (3 - 2 * u);
            return a.v + (b.v - a.v) * u;
        }
    }
    return value; // only reached for a time that is not a number
}

void Keyframed::setKey(double t, double v)
{
    auto it = std::find_if(
        keys.begin(), keys.end(), [t](const Key& k) { return std::abs(k.t - t) < replaceWindow; });
    if (it != keys.end())
        it->v = v;
    else
        keys.append(Key {t, v, true});
    sortKeys(keys);
}

void Keyframed::removeKey(double near)
{
    keys.removeIf([near](const Key& k) { return std::abs(k.t - near) < nearWindow; });
}

bool Keyframed::hasKey(double near) const
{
    return std::any_of(
        keys.begin(), keys.end(), [near](const Key& k) { return std::abs(k.t - near) < nearWindow; });
}

Keyframed Keyframed::shifted(double d) const
{
    Keyframed out = *this;
    for (Key& k : out.keys)
        k.t += d;
    return out;
}

} // namespace tx
