// Internal to the media layer: the buffers video decoders decode their pictures into, in place of
// libavcodec's own, which clears every buffer it adds to its pool although the decoder overwrites
// the picture. Pooled per picture layout (format, size and line strides) and shared by every decoder
// of that layout in the process, so that a clip's new decoder takes over the buffers the one before
// it let go rather than fresh memory; never cleared (a buffer holds an earlier picture of this
// process). A layout's pool lives while a decoder of that layout does, and keeps a few dozen MB of
// idle pictures at most: buffers coming back beyond that are freed, so that a burst of frames or a
// phase of large pictures leaves nothing behind. Buffers still held by frames when the pool goes are
// freed as those frames go.
#pragma once

#include <cstddef>

struct AVCodecContext;

namespace tx::ff {

// Makes a video decoder take its pictures from the shared pools. Call before avcodec_open2; undo
// with releasePooledPictures after the context is freed.
void usePooledPictures(AVCodecContext* ctx);
// Lets go of what usePooledPictures gave `opaque` (the context's opaque field, read before the
// context was freed). Nothing for a context that had none.
void releasePooledPictures(void* opaque);
// Frees the idle buffers of the pool the context's pictures come from now, for a decoder left idle:
// a phase of other pictures need not find them kept. Nothing for a context that has none.
void releaseIdlePictures(const AVCodecContext* ctx);
// Whether the context decodes into the shared pools (its opaque field belongs to them).
bool usesPooledPictures(const AVCodecContext* ctx);

// Picture buffers ever made for the shared pools in this process (not counting reuse), and how many
// bytes they hold now, idle or in frames. For tests and benchmarks.
std::size_t pooledPicturesMade();
std::size_t pooledPictureBytes();

} // namespace tx::ff
