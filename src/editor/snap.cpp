#include "editor/snap.h"

#include "model/project.h"

#include <algorithm>
#include <cmath>

namespace tx {

void SnapSearch::offer(double o)
{
    const double d = std::abs(o - t_);
    if (d < best_)
        result_ = o;
    double running = std::min(d, best_);
    if (length_ > 0) {
        const double e = std::abs(o - (t_ + length_));
        if (running > e) {
            result_ = o - length_;
            running = e;
        }
    }
    best_ = running;
}

double snapTime(double t, std::span<const double> targets, double radius, double length)
{
    SnapSearch search(t, radius, length);
    for (const double o : targets)
        search.offer(o);
    return search.result();
}

void SnapModel::rebuild(const Project& project)
{
    edges_.clear();
    markers_.clear();
    for (const Track& track : project.tracks)
        for (const Clip& c : track.clips) {
            edges_.push_back({c.start, c.id});
            edges_.push_back({c.end(), c.id});
        }
    if (project.markers)
        for (const Marker& m : *project.markers)
            markers_.push_back(m.t);
}

double SnapModel::snapEdit(
    double t, double playhead, double radius, const std::optional<QUuid>& ignoring, double length) const
{
    SnapSearch search(t, radius, length);
    search.offer(0);
    search.offer(playhead);
    for (const Edge& e : edges_)
        if (!ignoring || e.clip != *ignoring)
            search.offer(e.t);
    return search.result();
}

double SnapModel::snapScrub(double t, double radius) const
{
    SnapSearch search(t, radius);
    for (const Edge& e : edges_)
        search.offer(e.t);
    for (const double m : markers_)
        search.offer(m);
    return search.result();
}

} // namespace tx
