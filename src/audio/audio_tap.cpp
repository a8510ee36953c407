#include "audio/audio_tap.h"

#include "audio/audio_health.h"
#include "model/error_log.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tx {

AudioTap::AudioTap(std::shared_ptr<TapContext> context, Note note)
    : context_(std::move(context))
    , note_(std::move(note))
{
    if (!note_)
        note_ = [](const QString& level, const QString& message) { ErrorLog::shared().note(level, message); };
}

void AudioTap::prepare(int maxFrames, const AudioFormat& format)
{
    format_ = format;
    buffers_.assign(std::size_t(std::max(1, format.channels)), TapBuffer {});
    context_->prepare(format, maxFrames);
}

void AudioTap::unprepare()
{
    context_->unprepare();
}

// Render (or export) thread.
void AudioTap::process(int frames, float* const* channels, TapSource& source)
{
    const int count = format_.interleaved && format_.channels >= 2 ? 1 : int(buffers_.size());
    const std::size_t samples
        = std::size_t(std::max(frames, 0)) * std::size_t(count == 1 ? std::max(1, format_.channels) : 1);
    double start = std::numeric_limits<double>::quiet_NaN();
    if (!source.getSourceAudio(frames, channels, &start)) {
        AudioHealth::shared().starved();
        for (int c = 0; c < count; ++c)
            if (channels[c])
                std::fill_n(channels[c], samples, 0.0f);
        return;
    }
    for (int c = 0; c < count; ++c)
        buffers_[std::size_t(c)] = {channels[c], samples};
    const double t = context_->clock(start, frames);
    context_->process(std::span(buffers_.data(), std::size_t(count)), frames, t);

    // An export mixes its pinned project to the end: rather than a silent lane for the rest of
    // the file, its processors are made afresh here (the export thread may allocate).
    if (context_->pinned() && context_->needsRebuild() && context_->repairPinned())
        note_(QStringLiteral("audio"), QStringLiteral("An audio effect produced bad numbers; rebuilt it."));
}

} // namespace tx
