// The processing tap of one audio lane: pulls the lane's source audio, gives the buffer its start
// time by the context's clock and lets the context mix it. A failed pull is silence and counts as
// a starved buffer. An export tap whose lane turned out numbers that are not finite reports a
// failure from then on, so the export fails instead of writing the silenced buffers as the mix;
// a playback tap is healed by the health timer instead.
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

private:
    std::shared_ptr<TapContext> context_;
    AudioFormat format_;
    std::vector<TapBuffer> buffers_; // sized by prepare; filled per call without allocating
    std::atomic<bool> silenced_ {false}; // an export buffer was silenced by the context's guard
};

} // namespace tx
