/*
 * Tells what lies under a point of a timeline row: an effect or transition block, a cut mark, a
 * handle, a volume dot or a clip body. Candidates are tested from the topmost down and the first
 * match is returned, so the order of the tests decides who gets a press. Rectangles come from the
 * layout helpers of the blocks themselves, and the result carries copies of the track and clip. A
 * dragged transition first looks for a nearby cut through cutNear and falls back to the ordinary
 * hit test.
 */
#include "ui/timeline/lane_hit.h"

#include "editor/track_cuts.h"
#include "editor/viewport.h"
#include "model/project.h"
#include "ui/kit/payload.h"
#include "ui/timeline/clip_block.h"
#include "ui/timeline/fade_handles.h"
#include "ui/timeline/fx_lane.h"
#include "ui/timeline/lane_layout.h"
#include "ui/timeline/transition_block.h"
#include "ui/timeline/volume_line.h"

#include <cmath>

namespace tx {

LaneHit LaneHit::at(
    const Project& project, const Viewport& viewport, const TimelineRow& row, double contentX, double y)
{
    LaneHit hit;
    const QList<Track>& tracks = project.tracks;
    // For a new-track row or an index out of range, the result keeps its defaults, trackIndex
    // included.
    if (row.kind == TimelineRow::Kind::newTrack || row.trackIndex < 0 || row.trackIndex >= tracks.size())
        return hit;
    const Track& track = tracks[row.trackIndex];
    const double pps = viewport.pps();
    const QPointF p(contentX, y);
    // Set before any test, so a hit on the empty background still tells which lane it was.
    hit.trackIndex = row.trackIndex;
    const double t = contentX / pps;
    // At 4 points per second a 0.5 s clip covers 2 points but its effect block is laid out from a
    // width of 4, so a pointer over it can lie past the clip's end. The slack of 12 points is 3 s
    // there, enough to keep such a clip among the candidates.
    const double slack = 12 / pps; // blocks have a minimum width in points: look a little wider
    auto clipNamed = [&](const QUuid& id) -> const Clip* {
        for (const Clip& c : track.clips)
            if (c.id == id)
                return &c;
        return nullptr;
    };

    if (row.kind == TimelineRow::Kind::fx) {
        const QList<FxLane::Block> blocks = FxLane::layout(track, pps, row.height, t - slack, t + slack);
        // The pointer refers into blocks, which must therefore stay in scope until the fields have
        // been copied.
        const FxLane::Block* b = FxLane::hit(blocks, p);
        const Clip* clip = b ? clipNamed(b->clipID) : nullptr;
        if (!clip)
            return hit;
        hit.track = track;
        hit.clip = *clip;
        hit.rect = b->rect;
        hit.localX = contentX - b->rect.left();
        if (b->kind == FxLane::Block::Kind::transition) {
            // The grip lies inside the block's right end: with a right edge at 200 and an edge
            // width of 6, it would start at 194.
            hit.kind = contentX >= b->rect.right() - TransitionBlock::edgeWidth ? Kind::transitionEdge
                                                                                : Kind::transition;
        } else {
            // The on/off box takes the press for 3 points beyond its width, measured from the
            // block's left edge; the rest of the block counts as the effect.
            hit.kind = hit.localX < boxWidth + 3 ? Kind::effectBox : Kind::effect;
            hit.effectIndex = b->effectIndex;
            hit.extra = b->extra;
        }
        return hit;
    }

    // Cut marks are tested before the clips, since a mark lies over the clips' ends and their trim
    // handles would otherwise take its press.
    for (const Cut& cut : trackCuts(project, row.trackIndex)) {
        const QRectF mark = LaneLayout::cutMarkRect(cut, pps, row.height);
        if (mark.contains(p)) {
            hit.kind = Kind::cutMark;
            hit.track = track;
            hit.cut = cut;
            hit.rect = mark;
            return hit;
        }
    }
    // Later clips draw over earlier ones: look from the last.
    for (qsizetype i = track.clips.size() - 1; i >= 0; --i) {
        const Clip& clip = track.clips[i];
        if (clip.start > t + slack || clip.end() < t - slack)
            continue;
        QRectF box = LaneLayout::clipRect(clip, pps, row.height);
        // The width comes from ClipBlock rather than from the plain rectangle, so the tests and
        // the right handle below use the same block width.
        box.setWidth(ClipBlock::width(clip, pps));
        if (!box.contains(p))
            continue;
        hit.track = track;
        hit.clip = clip;
        hit.rect = box;
        hit.localX = contentX - box.left();
        const QPointF local(hit.localX, y - box.top());
        // The fade handles sit at the block's top corners when there is no fade, where they
        // overlap the trim handles, so they must be tested first. Blocks too narrow to show them
        // skip the test, so that no hidden handle takes a press.
        if (ClipBlock::showsFadeHandles(box.width())) {
            if (const std::optional<FadeHandles::Side> side = FadeHandles::at(clip, pps, local)) {
                hit.kind = *side == FadeHandles::Side::in ? Kind::fadeInHandle : Kind::fadeOutHandle;
                return hit;
            }
        }
        if (ClipBlock::showsVolumeLine(track, clip)) {
            // A dot can also lie within a trim handle's strip near the clip's ends, and testing it
            // here lets it win.
            if (const std::optional<VolumeLine::Dot> dot = VolumeLine::at(clip, pps, box.height(), local)) {
                hit.kind = Kind::volumeDot;
                hit.dot = dot->index;
                hit.dotTime = dot->t;
                return hit;
            }
        }
        // On a block narrower than two handle widths the strips overlap and the left handle wins.
        if (hit.localX < ClipBlock::handleWidth)
            hit.kind = Kind::leftHandle;
        else if (hit.localX >= box.width() - ClipBlock::handleWidth)
            hit.kind = Kind::rightHandle;
        else
            hit.kind = Kind::clip;
        return hit;
    }
    return hit;
}

std::optional<Cut> LaneHit::cutNear(
    const Project& project, const Viewport& viewport, int trackIndex, double contentX)
{
    std::optional<Cut> nearest;
    double best = 0;
    for (const Cut& cut : trackCuts(project, trackIndex)) {
        // The mark's own hit distance: half its width, either side of the cut.
        const QRectF mark = LaneLayout::cutMarkRect(cut, viewport.pps(), 0);
        const double d = std::abs(contentX - mark.center().x());
        // The strict comparison keeps the earlier cut on a tie. With marks 20 points wide centred
        // at 100 and 112, a pointer at 107 is 7 from the first and 5 from the second, so the
        // second is returned.
        if (d <= mark.width() / 2 && (!nearest || d < best)) {
            nearest = cut;
            best = d;
        }
    }
    return nearest;
}

LaneHit LaneHit::forDrop(const Project& project, const Viewport& viewport, const TimelineRow& row,
    double contentX, double y, const QString& text)
{
    const auto payload = Payload::parse(text);
    const bool lane = row.kind == TimelineRow::Kind::track || row.kind == TimelineRow::Kind::fx;
    // The index is checked here because the track is read directly below. The lane may be a clip
    // row or an effect row, so a transition can be dropped on a cut from the effect lane too,
    // where at never reports cut marks.
    if (payload && payload->first == Payload::tr && lane && row.trackIndex >= 0
        && row.trackIndex < project.tracks.size()) {
        // Only x counts in this search, so a transition finds the cut at any height in the row,
        // even where the pointer is above or below the mark.
        if (const std::optional<Cut> cut = cutNear(project, viewport, row.trackIndex, contentX)) {
            LaneHit hit;
            hit.kind = Kind::cutMark;
            hit.trackIndex = row.trackIndex;
            hit.track = project.tracks[row.trackIndex];
            hit.cut = *cut;
            hit.rect = LaneLayout::cutMarkRect(*cut, viewport.pps(), row.height);
            return hit;
        }
    }
    // Other payloads, text that doesn't parse and transitions with no cut in reach get whatever
    // lies under the pointer.
    return at(project, viewport, row, contentX, y);
}

} // namespace tx
