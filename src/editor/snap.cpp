/*
 * Moves a time, or a span by either of its ends, onto the nearest target within reach. Targets are
 * offered one by one to a search that keeps the closest so far. Taking in a project only marks the
 * clip edges stale; the next query gathers them. Edits snap to zero, the playhead and clip edges
 * and land on the frame grid, while scrubs snap to clip edges and markers and return the target's
 * own time.
 */
#include "editor/snap.h"

#include "editor/drop_queue.h"
#include "editor/frame_grid.h"
#include "model/project.h"

#include <algorithm>
#include <cmath>

namespace tx {

void SnapSearch::offer(double o)
{
    const double d = std::abs(o - t_);
    // Strictly closer only: of two targets equally far away, the one offered first wins.
    if (d < best_) {
        result_ = o;
        endMet_ = false;
    }
    double running = std::min(d, best_);
    if (length_ > 0) {
        const double e = std::abs(o - (t_ + length_));
        // For a span at 10 s of length 5 s, a target at 15.1 s is 5.1 s from the start but 0.1 s
        // from the end, so the start becomes 10.1 s. A tie goes to the start.
        if (running > e) {
            result_ = o - length_;
            endMet_ = true;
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
    tracks_ = project.tracks;
    stale_ = true;
    fps_ = project.settings.fps;
    markers_.clear();
    if (project.markers)
        for (const Marker& m : *project.markers)
            markers_.push_back(m.t);
}

const std::vector<SnapModel::TrackEdges>& SnapModel::edges() const
{
    if (!stale_)
        return edges_;
    std::vector<TrackEdges> next;
    next.reserve(std::size_t(tracks_.size()));
    for (const Track& track : tracks_) {
        // A track whose clip list is still shared with a cached entry has not changed, so its
        // edges are reused.
        const auto kept = std::find_if(edges_.begin(), edges_.end(),
            [&track](const TrackEdges& e) { return e.clips.isSharedWith(track.clips); });
        if (kept != edges_.end()) {
            next.push_back(std::move(*kept));
            edges_.erase(kept);
            continue;
        }
        TrackEdges fresh {track.clips, {}};
        fresh.edges.reserve(std::size_t(track.clips.size()) * 2);
        for (const Clip& c : track.clips) {
            fresh.edges.push_back({c.start, c.id});
            fresh.edges.push_back({c.end(), c.id});
        }
        next.push_back(std::move(fresh));
    }
    // What is left may hold the last reference to a long clip list the history has let go of.
    if (!edges_.empty())
        DropQueue::drop(std::make_shared<const std::vector<TrackEdges>>(std::move(edges_)));
    edges_ = std::move(next);
    stale_ = false;
    return edges_;
}

double SnapModel::snapEdit(
    double t, double playhead, double radius, const std::optional<QUuid>& ignoring, double length) const
{
    SnapSearch search(t, radius, length);
    search.offer(0);
    search.offer(FrameGrid::frameStart(playhead, fps_));
    for (const TrackEdges& track : edges())
        for (const Edge& e : track.edges)
            if (!ignoring || e.clip != *ignoring)
                search.offer(e.t);
    // The edge met is found as it lies; the span lands where the frames show that edge.
    const double snapped = search.result();
    // A result equal to t goes back as it came, without being moved to the frame grid.
    if (snapped == t)
        return t;
    // Here snapped is the span's start, so the length is added to put the met edge on the grid
    // first.
    if (search.endMet()) // the start on the grid too when the length is not whole frames
        return FrameGrid::nearest(FrameGrid::atOrAfter(snapped + length, fps_) - length, fps_);
    return FrameGrid::atOrAfter(snapped, fps_);
}

double SnapModel::snapScrub(double t, double radius) const
{
    SnapSearch search(t, radius);
    for (const TrackEdges& track : edges())
        for (const Edge& e : track.edges)
            search.offer(e.t);
    for (const double m : markers_)
        search.offer(m);
    return search.result();
}

} // namespace tx
