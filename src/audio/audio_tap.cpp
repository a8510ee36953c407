#include "audio/audio_tap.h"

#include "audio/audio_health.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tx {

AudioTap::AudioTap(std::shared_ptr<TapContext> context)
    : context_(std::move(context))
{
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

    // The guard has put silence where the lane's sound was: an export must not deliver that as
    // the mix. (Rebuilding the effects could not bring the buffer back.)
    if (context_->pinned() && context_->needsRebuild())
        silenced_.store(true, std::memory_order_relaxed);
}

std::optional<MediaError> AudioTap::failure() const
{
    if (!silenced_.load(std::memory_order_relaxed))
        return std::nullopt;
    QString name;
    if (const auto& project = context_->pinnedProject()) {
        const auto track = std::find_if(project->tracks.begin(), project->tracks.end(),
            [&](const Track& t) { return t.id == context_->trackID(); });
        if (track != project->tracks.end())
            name = track->name;
    }
    const QString stopped = QStringLiteral(
        " turned into invalid numbers while mixing, so the export was stopped rather than saved with "
        "silence in its place. ");
    const QString message = name.isEmpty()
        ? QStringLiteral("The sound of an audio track") + stopped
            + QStringLiteral("Check the audio effects on your tracks and clips, then export again.")
        : QStringLiteral("The sound of the track \u201C%1\u201D").arg(name) + stopped
            + QStringLiteral("Check the audio effects on that track and its clips, then export again.");
    return MediaError::make(MediaError::processingFailed, message);
}

} // namespace tx
