#pragma once

// How a composition segment's source pictures are decoded: the largest size they are stored at
// and the frame threads of their decoder, worked out from the segment's source track alone.

#include "platform/media/composition_track.h"
#include "platform/media/video_stream_decoder.h"

#include <QSize>

namespace tx {

// The largest size a segment's pictures are decoded at, as they are stored: fitting a frame, the
// maximum turned for a picture shown a quarter turn round (a phone's upright clip), so that it
// fits the frame upright.
QSize storedMaximumSize(const CompositionTrack::Segment& seg, QSize maximumSize, SourceFit fit);

// Frame threads of a playback's decoder: the decoding pool's share for the picture's size,
// enough for 30 fps, rather than every core (each frame thread holds a picture in work and the
// references it decodes from: some 12 MB apiece at 4K).
int playbackDecoderThreads(const CompositionTrack::Segment& seg);

// Frame threads of a sequential reader's decoder (an export's): the decoder's own choice (0), but
// for 4K pictures one on two processors and one per processor from three up, above 4K one per four
// processors, at most four. Each frame thread holds a picture (12 MB at 4K, 50 MB at 8K). On two
// processors an export of a 4K clip at 1080p is bound by its drawing and encoding, which one frame
// thread keeps up with; on four, decoding on three still held it back (0.83 of the ffmpeg
// program's speed, against 1.06 on four threads, for 300 frames).
int sequentialDecoderThreads(const CompositionTrack::Segment& seg);

} // namespace tx
