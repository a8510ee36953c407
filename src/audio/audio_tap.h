// The processing tap of one audio lane: pulls the lane's source audio, gives the buffer its start
// time by the context's clock and lets the context mix it. A failed pull is silence and counts as
// a starved buffer. An export tap whose effects turn out bad numbers has them rebuilt on the export
// thread, so the rest of the file keeps its sound.
#pragma once

#include "audio/tap_context.h"
#include "platform/media/processing_tap.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace tx {

class AudioTap : public ProcessingTap {
public:
    // Where the note of a repaired export tap goes (level word, message); the process log when
    // none is given.
    using Note = std::function<void(const QString& level, const QString& message)>;

    explicit AudioTap(std::shared_ptr<TapContext> context, Note note = {});

    void prepare(int maxFrames, const AudioFormat& format) override;
    void unprepare() override;
    void process(int frames, float* const* channels, TapSource& source) override;

    const std::shared_ptr<TapContext>& context() const { return context_; }

private:
    std::shared_ptr<TapContext> context_;
    Note note_;
    AudioFormat format_;
    std::vector<TapBuffer> buffers_; // sized by prepare; filled per call without allocating
};

} // namespace tx
