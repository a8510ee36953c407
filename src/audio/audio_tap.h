// The processing tap of one audio lane: pulls the lane's source audio, gives the buffer its start
// time by the context's clock and lets the context mix it. A failed pull is silence and counts as
// a starved buffer. An export tap whose lane turned out numbers that are not finite reports a
// failure from then on, so the export fails instead of writing the silenced buffers as the mix;
// a playback tap is healed by the health timer instead.
//
// An export tap takes its effects' latency L off: it reads the source L frames ahead and, before
// its first buffer (or after a jump), runs the L frames before it through the effects and throws
// their output away, so that output frame n is source frame n. Playback leaves the latency in:
// its effects change while it plays, and each change of L would skip or repeat sound.
#pragma once

#include "audio/tap_context.h"
#include "platform/media/processing_tap.h"

#include <atomic>
#include <memory>
#include <vector>

namespace tx {

class AudioTap : public ProcessingTap {
public:
    explicit AudioTap(std::shared_ptr<TapContext> context);

    void prepare(int maxFrames, const AudioFormat& format) override;
    void unprepare() override;
    void process(int frames, float* const* channels, TapSource& source) override;
    // Names the track when it has a name.
    std::optional<MediaError> failure() const override;

    const std::shared_ptr<TapContext>& context() const { return context_; }
    // Frames the source is read ahead by (an export's effect latency; 0 in playback). Set by prepare.
    int readAhead() const { return ahead_; }

private:
    int bufferCount() const;
    // Render thread: the L frames before the buffer starting at t (composition seconds) through the
    // effects, their output dropped.
    void preroll(double t, TapSource& source);

    std::shared_ptr<TapContext> context_;
    AudioFormat format_;
    int maxFrames_ = 0;
    std::vector<TapBuffer> buffers_; // sized by prepare; filled per call without allocating
    std::atomic<bool> silenced_ {false}; // an export buffer was silenced by the context's guard

    // Read-ahead; all sized by prepare.
    int ahead_ = 0;
    bool primed_ = false; // the effects have had the frames before the next buffer
    double nextStart_ = 0; // where the next buffer starts when the source continues, seconds
    std::vector<std::vector<float>> preroll_; // one buffer per entry of buffers_
    std::vector<float*> prerollChannels_;
    std::vector<TapBuffer> prerollBuffers_;
};

} // namespace tx
