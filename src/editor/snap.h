// Snapping a timeline time to nearby edges. Times and the radius are timeline seconds; callers turn
// their radius in points into seconds at the current zoom (points / pps).
#pragma once

#include "model/track.h"

#include <QList>
#include <QUuid>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tx {

struct Project;

// Snaps t, or with a positive length either end of the span [t, t + length], to the nearest
// target closer than radius, and returns where the span then starts; t itself when no target is
// that near. Comparisons are strict: of equally near targets the earlier in the list wins, and a
// target as near to the span's start as to its end takes the start.
double snapTime(double t, std::span<const double> targets, double radius, double length = 0);

// snapTime one target at a time, in the order offered, so that callers need not gather a list.
class SnapSearch {
public:
    SnapSearch(double t, double radius, double length = 0)
        : t_(t)
        , length_(length)
        , best_(radius)
        , result_(t)
    {
    }
    void offer(double target);
    double result() const { return result_; }
    // Whether the span's end met the target the result is taken from (its start lies a length
    // before it).
    bool endMet() const { return endMet_; }

private:
    double t_;
    double length_;
    double best_;
    double result_;
    bool endMet_ = false;
};

// The one snapping model of the timeline: the edges of the document, for both clip edits and the
// dragged playhead. A document change only keeps the new tracks; their edges are gathered when
// first asked for, anew only for tracks whose clip list changed, so an edit that replaces a long
// track (a subtitle import) costs nothing here until someone snaps. The playhead itself moves
// without a document change, so it is offered at the time of asking. Main thread.
class SnapModel {
public:
    // Radii in points at the current zoom. They differ on purpose: a clip or edge is dragged to
    // meet an edge and reaches one point further, while the scrubbed playhead should pass close to
    // an edge without sticking to it.
    static constexpr double editRadius = 8;
    static constexpr double scrubRadius = 7;

    // Every clip's start and end, track by track from the top (locked and hidden tracks included),
    // the markers, and the project's frame rate.
    void rebuild(const Project& project);

    // Targets of an edit, in this order: 0, the playhead, then the clip edges except those of the
    // clip `ignoring` (the one being moved). radius in seconds. The playhead counts where the frame
    // the viewer shows begins. A span that snapped lands on the frame grid even where the edge it
    // met is not (a caption timed by the sound): its start, or its end when the end met the edge,
    // on the first frame boundary at or after the edge, the frame from which the viewer shows the
    // change that edge makes (FrameRule), so the two meet on screen without an overlap; a start
    // that snapped to nothing comes back as t.
    double snapEdit(double t, double playhead, double radius,
        const std::optional<QUuid>& ignoring = std::nullopt, double length = 0) const;
    // Targets of the dragged playhead, in this order: the clip edges, then the markers.
    double snapScrub(double t, double radius) const;

private:
    struct Edge {
        double t;
        QUuid clip;
    };
    // The edges of one track, with the clip list they were gathered from: a list still shared with
    // the document's is unchanged without a look at its clips.
    struct TrackEdges {
        QList<Clip> clips;
        std::vector<Edge> edges;
    };
    const std::vector<TrackEdges>& edges() const;

    QList<Track> tracks_; // the document's
    mutable std::vector<TrackEdges> edges_; // of tracks_ unless stale_
    mutable bool stale_ = false;
    std::vector<double> markers_;
    std::int64_t fps_ = 30;
};

} // namespace tx
