/*
 * Edits and reads a list of segments that stays sorted and contiguous from time zero, with gaps
 * stored as segments without an asset. Inserting and scaling first cut the list with splitAt, so
 * that their edges fall on segment boundaries, then move or stretch whole segments. map relies on
 * the same order to find a time by binary search and turns it into source time through the
 * segment's rate.
 */
#include "platform/media/composition_track.h"

#include "platform/media/asset.h"

#include <algorithm>
#include <ranges>

namespace tx {

double CompositionTrack::Segment::rate() const
{
    const double t = target.duration.seconds();
    // 4 s of source over a 2 s target gives 2, double speed. A target without length gives 1,
    // which avoids dividing by zero.
    return t > 0 ? source.duration.seconds() / t : 1.0;
}

CompositionTrack::CompositionTrack(std::int32_t trackID, MediaType type)
    : trackID_(trackID)
    , type_(type)
{
}

TimeRange CompositionTrack::timeRange() const
{
    if (segments_.empty())
        return {MediaTime::zero(), MediaTime::zero()};
    return {MediaTime::zero(), segments_.back().target.end()};
}

void CompositionTrack::splitAt(MediaTime t)
{
    // Segments are sorted and contiguous: only the last one starting at or before t can hold it.
    auto it = std::upper_bound(segments_.begin(), segments_.end(), t,
        [](MediaTime v, const Segment& s) { return v < s.target.start; });
    if (it == segments_.begin())
        return;
    --it;
    Segment& s = *it;
    // A time on a boundary, or past the last segment, needs no cut; going on would leave a piece
    // of zero length.
    if (t <= s.target.start || t >= s.target.end())
        return;
    Segment tail = s;
    const MediaTime headDur = t - s.target.start;
    const double frac = headDur.seconds() / s.target.duration.seconds();
    // The finer of the two timescales, so that the cut in source time is rounded as little as
    // these scales allow.
    const int32_t srcScale = std::max(s.source.duration.timescale, s.source.start.timescale);
    // The source is cut in proportion, which keeps the rate of both halves: 4 s of source over 2
    // s, cut at 0.5 s, leaves 1 s of source in the head and 3 s in the tail.
    const MediaTime srcHead = MediaTime::fromSeconds(s.source.duration.seconds() * frac, srcScale);
    s.target.duration = headDur;
    tail.target.start = t;
    tail.target.duration = tail.target.duration - headDur;
    if (!s.isEmpty()) {
        // The tail is worked out before the head's source duration is overwritten, and by
        // subtraction, so the two halves add up to the old length exactly where it can be
        // represented.
        tail.source.start = s.source.start + srcHead;
        tail.source.duration = s.source.duration - srcHead;
        s.source.duration = srcHead;
    }
    // Inserting may reallocate the vector, so s and it must not be used after this.
    segments_.insert(it + 1, tail);
}

void CompositionTrack::insertSegment(Segment seg, MediaTime at)
{
    const MediaTime end = timeRange().end();
    // The gap keeps the list contiguous, which the binary searches depend on: inserting at 5 s
    // into a 3 s track first adds an empty segment from 3 s to 5 s.
    if (at > end) {
        Segment gap;
        gap.target = {end, at - end};
        segments_.push_back(gap);
    }
    // At the end nothing is split or moved: a composition built front to back appends in O(1).
    if (at >= timeRange().end()) {
        seg.target.start = at;
        segments_.push_back(std::move(seg));
        return;
    }
    // Makes `at` a boundary, so the search below finds the first segment to push back. Inserting 2
    // s at 1 s into one segment of 4 s gives 0 to 1, the new one from 1 to 3, and the rest from 3
    // to 6.
    splitAt(at);
    auto pos = std::lower_bound(segments_.begin(), segments_.end(), at,
        [](const Segment& s, MediaTime v) { return s.target.start < v; });
    for (auto it = pos; it != segments_.end(); ++it)
        it->target.start = it->target.start + seg.target.duration;
    seg.target.start = at;
    segments_.insert(pos, seg);
}

bool CompositionTrack::insertTimeRange(
    const TimeRange& sourceRange, const AssetTrack& track, MediaTime at, MediaError* error)
{
    auto fail = [&](const QString& msg) {
        if (error)
            *error = MediaError::make(MediaError::invalidArgument, msg);
        return false;
    };
    // The track refers to its asset weakly; the segment takes over this strong reference and keeps
    // the asset alive from then on.
    auto asset = track.asset.lock();
    if (!asset)
        return fail(QStringLiteral("The source track's asset is gone."));
    if (track.mediaType != type_)
        return fail(QStringLiteral("The source track is of another media type."));
    if (!sourceRange.start.isValid() || !sourceRange.duration.isValid() || sourceRange.duration.value <= 0
        || !at.isValid() || at.value < 0)
        return fail(QStringLiteral("The time range is not valid."));
    // Only the start is held against the source track; a range that runs on past the track's end
    // is accepted as given.
    if (sourceRange.start < MediaTime::zero() || sourceRange.start >= track.timeRange.end())
        return fail(QStringLiteral("The time range lies outside the source track."));
    Segment seg;
    seg.asset = std::move(asset);
    seg.sourceTrackID = track.trackID;
    seg.source = sourceRange;
    // Source and target get the same length, so a new segment plays at rate 1 until it is scaled.
    seg.target = {at, sourceRange.duration};
    insertSegment(std::move(seg), at);
    return true;
}

void CompositionTrack::insertEmptyTimeRange(const TimeRange& range)
{
    if (range.duration.value <= 0)
        return;
    Segment gap;
    gap.target = range;
    insertSegment(gap, range.start);
}

void CompositionTrack::scaleTimeRange(const TimeRange& range, MediaTime duration)
{
    if (range.duration.value <= 0 || !duration.isValid() || duration.value <= 0)
        return;
    // With both edges cut, a segment lies either wholly inside the range or wholly outside it, and
    // the loop never has to scale part of one.
    splitAt(range.start);
    splitAt(range.end());
    const double factor = duration.seconds() / range.duration.seconds();
    const int32_t scale = duration.timescale;
    const MediaTime delta = duration - range.duration;
    MediaTime cursor = range.start;
    Segment* last = nullptr;
    // Sorted and contiguous: the segments before the range are skipped in one search.
    auto first = std::partition_point(
        segments_.begin(), segments_.end(), [&](const Segment& s) { return s.target.end() <= range.start; });
    for (auto& s : std::ranges::subrange(first, segments_.end())) {
        if (s.target.start >= range.end()) {
            s.target.start = s.target.start + delta;
            continue;
        }
        // Only the target is stretched, so the rate changes with it: a 2 s range made to last 3 s
        // has factor 1.5, a 1 s piece in it lasts 1.5 s at two thirds of its former rate, and what
        // follows moves back by 1 s.
        const MediaTime newDur = MediaTime::fromSeconds(s.target.duration.seconds() * factor, scale);
        s.target.start = cursor;
        s.target.duration = newDur;
        cursor = cursor + newDur;
        last = &s;
    }
    // Rounding of the pieces must not move what follows: the last scaled piece absorbs it.
    if (last)
        last->target.duration = range.start + duration - last->target.start;
}

std::optional<CompositionTrack::SourceMapping> CompositionTrack::map(MediaTime t) const
{
    if (!t.isValid())
        return std::nullopt;
    // Segments are sorted and contiguous: binary search on their starts.
    auto it = std::upper_bound(segments_.begin(), segments_.end(), t,
        [](MediaTime v, const Segment& s) { return v < s.target.start; });
    if (it == segments_.begin())
        return std::nullopt;
    --it;
    if (!it->target.containsTime(t) || it->isEmpty())
        return std::nullopt;
    SourceMapping m;
    m.asset = it->asset;
    m.sourceTrackID = it->sourceTrackID;
    m.rate = it->rate();
    // With a source start of 10 s and rate 2, a time 0.5 s into the segment maps to source second
    // 11.
    m.sourceSeconds = it->source.start.seconds() + (t - it->target.start).seconds() * m.rate;
    m.segment = std::size_t(it - segments_.begin());
    return m;
}

std::optional<CompositionTrack::SourceMapping> CompositionTrack::map(double seconds) const
{
    // The time is rounded to whole microseconds before the search.
    return map(MediaTime::fromSeconds(seconds, 1000000));
}

} // namespace tx
