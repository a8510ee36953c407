/*
 * Looks up the segment's source track on each call and derives a size limit or a thread count from
 * it, caching nothing. A missing track leaves the limit unturned and counts as zero pixels.
 */
#include "platform/media/segment_decoding.h"

#include "platform/media/asset.h"
#include "platform/media/decoding_pool.h"
#include "platform/media/picture_sizes.h"
#include "platform/sys/processors.h"

#include <algorithm>
#include <cstdint>

namespace tx {

namespace {
// The pixels of a segment's source pictures as stored (0 when its track is gone).
std::int64_t storedSourcePixels(const CompositionTrack::Segment& seg)
{
    const auto source = seg.asset->track(seg.sourceTrackID);
    const QSizeF size = source ? source->naturalSize : QSizeF();
    return std::int64_t(size.width()) * std::int64_t(size.height());
}
} // namespace

QSize storedMaximumSize(const CompositionTrack::Segment& seg, QSize maximumSize, SourceFit fit)
{
    if (fit != SourceFit::frame)
        return maximumSize;
    const auto source = seg.asset->track(seg.sourceTrackID);
    if (!source)
        return maximumSize;
    const AffineTransform& t = source->preferredTransform;
    // Only the off-diagonal terms are set, so width and height change places: a 1920×1080 limit
    // becomes 1080×1920.
    const bool quarterTurn = t.a == 0 && t.d == 0 && t.b != 0 && t.c != 0;
    return quarterTurn ? maximumSize.transposed() : maximumSize;
}

int playbackDecoderThreads(const CompositionTrack::Segment& seg)
{
    return DecodingPool::threadsPerDecoder(storedSourcePixels(seg));
}

int sequentialDecoderThreads(const CompositionTrack::Segment& seg)
{
    const std::int64_t pixels = storedSourcePixels(seg);
    // A missing track lands here too, with 0 pixels.
    if (pixels < kUHDPixels)
        return 0;
    const int processors = usableProcessors();
    // With 16 processors this gives 4 threads, with 8 it gives 2, and the lower bound keeps 2
    // processors from giving 0.
    if (pixels > kAbove4KPixels)
        return std::clamp(processors / 4, 1, 4);
    return processors <= 2 ? 1 : std::min(processors, 4);
}

} // namespace tx
