/*
 * Tracks how far each registered clip has read and keeps a decoded frame while another clip still
 * has to show it. Readers register their tracks first, then call take, and offer what they had to
 * decode themselves; both move the clip's cursor and drop the frames nobody needs any longer. The
 * planning queries only compare source ranges and composition times. Public methods hold the one
 * mutex for their whole body while private helpers expect it held, so a public method must not be
 * called from inside another.
 */
#include "platform/media/shared_frame_store.h"

#include "platform/media/asset.h"
#include "platform/media/decoder_shelf.h"
#include "platform/media/ffmpeg_support.h"
#include "platform/media/video_stream_decoder.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace tx {

namespace {
// A consumer decodes a stretch before another when it reaches it this much earlier in
// composition time (clips side by side on one frame grid are never that close).
constexpr double kEarlier = 1e-3;
// A frame is kept only for a clip that shows it at most this long after it was decoded: what the
// store holds stays a few seconds of pictures, and a clip that an export of part of the timeline
// never reaches does not have frames kept for it until the end.
constexpr double kKeepAheadSeconds = 10.0;

// The composition time at which `c` shows source time `s`.
template <class C> double timeOf(const C& c, double s)
{
    // A clip placed at 10 s that starts at source 4 s with rate 2 shows source 8 s at 10 + (8 - 4)
    // / 2 = 12 s.
    return c.targetStart + (s - c.sourceStart) / c.rate;
}

// A frame can hold its decoded planes and converted pixels at once, so both are counted. The frame
// must not be null, which offer ensures for kept ones.
std::size_t frameBytes(const PixelBufferRef& frame)
{
    std::size_t n = 0;
    if (const auto& yuv = frame->yuvSource()) {
        const AVFrame* f = yuv->frame();
        const int size = av_image_get_buffer_size(AVPixelFormat(f->format), f->width, f->height, 1);
        // A failed size query returns a negative number; three bytes per pixel then stand in, so
        // the frame still weighs on the budget.
        n += size > 0 ? std::size_t(size) : std::size_t(f->width) * f->height * 3;
    }
    if (frame->hasPixels())
        n += std::size_t(frame->bytesPerRow()) * std::size_t(frame->height());
    return n;
}
} // namespace

SharedFrameStore::SharedFrameStore(std::size_t budgetBytes)
    : budget_(budgetBytes)
{
}

int SharedFrameStore::addTrack(const CompositionTrack& track)
{
    std::lock_guard lock(mutex_);
    const int reader = readers_++;
    const auto& segs = track.segments();
    for (std::size_t k = 0; k < segs.size(); ++k) {
        const auto& s = segs[k];
        // Skipped segments never become consumers, which also keeps timeOf from dividing by zero.
        // The others keep their index in the track, so lookups by segment number still match.
        if (s.isEmpty() || s.rate() <= 0)
            continue;
        // The cursor starts at minus infinity, meaning nothing asked for yet: no frame counts as
        // passed, and the queries can tell that the clip has not begun.
        consumers_.push_back(
            {reader, k, s.asset->path(), s.sourceTrackID, s.source.start.seconds(), s.source.end().seconds(),
                s.target.start.seconds(), s.rate(), -std::numeric_limits<double>::infinity()});
    }
    return reader;
}

const SharedFrameStore::Consumer* SharedFrameStore::find(int reader, std::size_t segment) const
{
    for (const Consumer& c : consumers_)
        if (c.reader == reader && c.segment == segment)
            return &c;
    return nullptr;
}

SharedFrameStore::Consumer* SharedFrameStore::find(int reader, std::size_t segment)
{
    return const_cast<Consumer*>(std::as_const(*this).find(reader, segment));
}

// Works from the registered plan alone: cursors and done flags are not read, so progress does not
// change the answer, but a track added later can.
double SharedFrameStore::firstUncovered(int reader, std::size_t segment, double from) const
{
    std::lock_guard lock(mutex_);
    const auto self = std::find_if(consumers_.begin(), consumers_.end(),
        [&](const Consumer& c) { return c.reader == reader && c.segment == segment; });
    if (self == consumers_.end())
        return from;
    const Consumer& c = *self;
    const auto at = [](const Consumer& x, double s) { return timeOf(x, s); };
    // The stretches of c's source range that other consumers reach first.
    std::vector<std::pair<double, double>> covered;
    for (const Consumer& o : consumers_) {
        if (&o == &c || o.path != c.path || o.trackID != c.trackID)
            continue;
        const double a = std::max(o.sourceStart, c.sourceStart);
        const double b = std::min(o.sourceEnd, c.sourceEnd);
        if (b <= a + kSourceTimeEpsilon)
            continue;
        // Source second x counts as covered when the other clip shows it between 1 ms and 10 s
        // sooner. Shown at 2 s there and at 6 s here, the lead is 4 s and it counts; at 14 s here
        // the lead is 12 s and it does not.
        const auto soonBefore = [&](double x) {
            const double lead = at(c, x) - at(o, x);
            return lead > kEarlier && lead <= kKeepAheadSeconds;
        };
        // The lead changes linearly along the stretch, so when both ends are within the limits
        // everything between them is too.
        if (soonBefore(a) && soonBefore(b))
            covered.emplace_back(a, b);
    }
    double u = std::max(from, c.sourceStart);
    // The stretches are unsorted, so passes repeat until none moves u. From 0 with (4, 8) and (0,
    // 5), the first pass reaches 5 and the second 8. Each move goes forward by more than the
    // epsilon, so the loop ends.
    for (bool moved = true; moved;) {
        moved = false;
        for (const auto& [a, b] : covered)
            if (a <= u + kSourceTimeEpsilon && b > u + kSourceTimeEpsilon) {
                u = b;
                moved = true;
            }
    }
    return std::min(u, c.sourceEnd);
}

bool SharedFrameStore::wantedElsewhereFirst(
    int reader, std::size_t segment, double position, std::optional<std::size_t> next) const
{
    std::lock_guard lock(mutex_);
    const Consumer* c = find(reader, segment);
    if (!c)
        return false;
    const Consumer* own = next ? find(reader, *next) : nullptr;
    // Without a next segment, or with one that was never registered, the limit is infinite and any
    // start time in the composition qualifies.
    const double before = own ? own->targetStart : std::numeric_limits<double>::infinity();
    return std::any_of(consumers_.begin(), consumers_.end(), [&](const Consumer& o) {
        return o.reader != reader && !o.done && o.path == c->path && o.trackID == c->trackID
            && o.cursor <= o.sourceStart + kSourceTimeEpsilon
            && o.sourceStart >= position - kSourceTimeEpsilon
            && o.sourceStart - position <= DecoderShelf::kReuseSeconds && o.targetStart < before - kEarlier;
    });
}

bool SharedFrameStore::readFirstElsewhere(int reader, std::size_t segment, double inPoint) const
{
    std::lock_guard lock(mutex_);
    const Consumer* c = find(reader, segment);
    if (!c)
        return false;
    return std::any_of(consumers_.begin(), consumers_.end(), [&](const Consumer& o) {
        return o.reader != reader && !o.done && o.path == c->path && o.trackID == c->trackID
            && o.cursor <= o.sourceStart + kSourceTimeEpsilon && o.sourceStart <= inPoint + kSourceTimeEpsilon
            && inPoint - o.sourceStart <= DecoderShelf::kReuseSeconds
            && o.targetStart < c->targetStart - kEarlier;
    });
}

// Unlike the two queries above, this one also accepts an earlier clip of the same reader; only the
// segment itself is left out.
bool SharedFrameStore::handsOver(int reader, std::size_t segment, double inPoint) const
{
    std::lock_guard lock(mutex_);
    const Consumer* self = find(reader, segment);
    if (!self)
        return false;
    const Consumer& c = *self;
    return std::any_of(consumers_.begin(), consumers_.end(), [&](const Consumer& o) {
        return &o != &c && !o.done && o.path == c.path && o.trackID == c.trackID
            && o.sourceEnd <= inPoint + kSourceTimeEpsilon
            && inPoint - o.sourceEnd < DecoderShelf::kReuseSeconds
            && timeOf(o, o.sourceEnd) <= c.targetStart + kEarlier;
    });
}

// The cursor never moves back, even when an earlier time is asked for again. Marking
// lower-numbered segments done relies on each reader going through its track in order: a segment
// returned to later would no longer have frames kept for it.
void SharedFrameStore::advance(Consumer& c, double sourceSeconds)
{
    c.cursor = std::max(c.cursor, sourceSeconds);
    for (Consumer& o : consumers_)
        if (o.reader == c.reader && o.segment < c.segment)
            o.done = true;
}

// Ranges that merely touch do not count. A frame over [1.00, 1.04) is still needed with the cursor
// at 1.00, so the same time can be asked for twice, but not once it reaches 1.04.
bool SharedFrameStore::needs(const Consumer& c, const Kept& k)
{
    return !c.done && c.path == k.path && c.trackID == k.trackID && c.sourceStart < k.end - kSourceTimeEpsilon
        && k.start < c.sourceEnd - kSourceTimeEpsilon && k.end > c.cursor + kSourceTimeEpsilon;
}

bool SharedFrameStore::needed(const Kept& k) const
{
    return std::any_of(consumers_.begin(), consumers_.end(), [&](const Consumer& c) { return needs(c, k); });
}

// Runs after cursors or done flags change, since only those changes make a kept frame unneeded.
void SharedFrameStore::prune()
{
    kept_.erase(
        std::remove_if(kept_.begin(), kept_.end(), [&](const Kept& k) { return !needed(k); }), kept_.end());
}

std::size_t SharedFrameStore::bytes() const
{
    std::size_t n = 0;
    for (const Kept& k : kept_)
        n += frameBytes(k.frame);
    return n;
}

PixelBufferRef SharedFrameStore::take(int reader, std::size_t segment, double sourceSeconds)
{
    std::lock_guard lock(mutex_);
    Consumer* c = find(reader, segment);
    if (!c)
        return nullptr;
    // The cursor moves even when no kept frame is found, so a miss still releases the frames this
    // clip has left behind.
    advance(*c, sourceSeconds);
    PixelBufferRef frame;
    for (const Kept& k : kept_)
        if (k.path == c->path && k.trackID == c->trackID && k.start <= sourceSeconds + kSourceTimeEpsilon
            && k.end > sourceSeconds + kSourceTimeEpsilon) {
            frame = k.frame;
            break;
        }
    prune();
    return frame;
}

void SharedFrameStore::offer(int reader, std::size_t segment, double sourceSeconds, double start, double end,
    const PixelBufferRef& frame)
{
    if (!frame)
        return;
    std::lock_guard lock(mutex_);
    Consumer* c = find(reader, segment);
    if (!c)
        return;
    advance(*c, sourceSeconds);
    // Pruning before the budget check makes room for the new frame.
    prune();
    // Two clips may decode the same picture; its start time identifies it, and the copy already
    // kept stays.
    for (const Kept& k : kept_)
        if (k.path == c->path && k.trackID == c->trackID && std::abs(k.start - start) < kSourceTimeEpsilon)
            return;
    Kept k {c->path, c->trackID, start, end, frame};
    // Wanted soon by another consumer (the one that decoded it keeps its own until it moves on).
    const double now = timeOf(*c, sourceSeconds);
    // The wait is measured from the composition time of this decode. Decoded at 4 s and shown
    // elsewhere at 12 s, the frame waits 8 s and is kept; shown at 15 s it would wait 11 s and is
    // not. A frame that begins before the other clip's range is timed from that clip's first
    // source second.
    const bool wanted = std::any_of(consumers_.begin(), consumers_.end(), [&](const Consumer& o) {
        return &o != c && needs(o, k) && timeOf(o, std::max(start, o.sourceStart)) - now <= kKeepAheadSeconds;
    });
    if (!wanted)
        return;
    // The new frame is included, so the total may equal the budget but not exceed it, and the peak
    // counts only frames really kept.
    const std::size_t held = bytes() + frameBytes(frame);
    if (held > budget_)
        return; // decoded again by whoever needs it
    kept_.push_back(std::move(k));
    peak_ = std::max(peak_, held);
}

void SharedFrameStore::passed(int reader, MediaTime t)
{
    std::lock_guard lock(mutex_);
    const double s = t.seconds();
    // A clip's composition length is its source length divided by its rate: 4 s of source at rate
    // 2, placed at 10 s, ends at 12 s.
    for (Consumer& c : consumers_)
        if (c.reader == reader
            && c.targetStart + (c.sourceEnd - c.sourceStart) / c.rate <= s + kSourceTimeEpsilon)
            c.done = true;
    prune();
}

void SharedFrameStore::finish(int reader)
{
    std::lock_guard lock(mutex_);
    // The consumers stay in the list, marked done, so that firstUncovered still sees their ranges.
    for (Consumer& c : consumers_)
        if (c.reader == reader)
            c.done = true;
    prune();
}

int SharedFrameStore::keptFrames() const
{
    std::lock_guard lock(mutex_);
    return int(kept_.size());
}

std::size_t SharedFrameStore::peakBytes() const
{
    std::lock_guard lock(mutex_);
    return peak_;
}

} // namespace tx
