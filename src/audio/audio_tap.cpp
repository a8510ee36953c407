/*
 * Pulls a lane's source into the caller's buffers and has the context mix it in place. prepare
 * must come first: it sizes all the storage and fixes the read-ahead, so that process can run
 * without allocating. With a read-ahead, process also tracks where the next buffer should start
 * and runs the preroll whenever that does not hold. A silenced export buffer sets a flag that
 * failure later turns into a message.
 */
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

int AudioTap::bufferCount() const
{
    // Interleaved stereo is one buffer holding all channels; otherwise there is one per channel.
    // For 512 frames of stereo that means one buffer of 1024 samples, or two of 512. The size of
    // buffers_ is used here, so it must be set before this is called.
    return format_.interleaved && format_.channels >= 2 ? 1 : int(buffers_.size());
}

void AudioTap::prepare(int maxFrames, const AudioFormat& format)
{
    format_ = format;
    maxFrames_ = std::max(1, maxFrames);
    buffers_.assign(std::size_t(std::max(1, format.channels)), TapBuffer {});
    context_->prepare(format, maxFrames);

    // Asked after the context has been prepared for this format, and kept until the next prepare.
    ahead_ = context_->pinned() ? context_->latency() : 0;
    primed_ = false;
    const int count = ahead_ > 0 ? bufferCount() : 0;
    const std::size_t perBuffer
        = std::size_t(maxFrames_) * std::size_t(bufferCount() == 1 ? std::max(1, format.channels) : 1);
    preroll_.assign(std::size_t(count), std::vector<float>(perBuffer, 0.0f));
    // The pointers are collected after the assignment, which may have moved or replaced the
    // storage they lead to.
    prerollChannels_.clear();
    for (auto& b : preroll_)
        prerollChannels_.push_back(b.data());
    prerollBuffers_.assign(preroll_.size(), TapBuffer {});
}

void AudioTap::unprepare()
{
    primed_ = false;
    context_->unprepare();
}

// Render (or export) thread from here on.

void AudioTap::preroll(double t, TapSource& source)
{
    const int count = int(prerollBuffers_.size());
    const std::size_t perFrame = std::size_t(bufferCount() == 1 ? std::max(1, format_.channels) : 1);
    const double sr = context_->sampleRate();
    // Covers the read-ahead in blocks the context was prepared for: 1000 frames with a maximum of
    // 512 become 512 at offset 0 and 488 at offset 512.
    for (int done = 0; done < ahead_;) {
        const int n = std::min(maxFrames_, ahead_ - done);
        // A failed read is replaced by silence rather than skipped, so the effects still advance
        // by the full read-ahead.
        if (!source.getSourceAudioAhead(n, prerollChannels_.data(), done, nullptr))
            for (auto& b : preroll_)
                std::fill(b.begin(), b.end(), 0.0f);
        for (int c = 0; c < count; ++c)
            prerollBuffers_[std::size_t(c)] = {preroll_[std::size_t(c)].data(), std::size_t(n) * perFrame};
        context_->process(std::span(prerollBuffers_.data(), std::size_t(count)), n, t + double(done) / sr);
        done += n;
    }
}

void AudioTap::process(int frames, float* const* channels, TapSource& source)
{
    const int count = bufferCount();
    // A negative frame count becomes zero here; converted directly to an unsigned size it would be
    // enormous.
    const std::size_t samples
        = std::size_t(std::max(frames, 0)) * std::size_t(count == 1 ? std::max(1, format_.channels) : 1);
    const auto starve = [&] {
        AudioHealth::shared().starved();
        for (int c = 0; c < count; ++c)
            if (channels[c])
                std::fill_n(channels[c], samples, 0.0f);
    };
    double start = std::numeric_limits<double>::quiet_NaN();
    const bool ahead = ahead_ > 0;
    // The start stays not-a-number unless the source sets it, and goes to the context's clock in
    // that form.
    if (!(ahead ? source.getSourceAudioAhead(frames, channels, ahead_, &start)
                : source.getSourceAudio(frames, channels, &start))) {
        starve();
        return;
    }
    const double t = context_->clock(start, frames);
    double sourceT = t;
    if (ahead) {
        const double sr = context_->sampleRate();
        // Half a frame of tolerance absorbs rounding in the running time, about 0.00001 s at 48000
        // Hz, while a jump of a whole frame is still noticed.
        if (!primed_ || std::abs(t - nextStart_) > 0.5 / sr) {
            // The first buffer, or the source jumped: the effects first get what comes before it,
            // then this buffer's source is read again after that.
            preroll(t, source);
            if (!source.getSourceAudioAhead(frames, channels, ahead_, &start)) {
                starve();
                return;
            }
        }
        primed_ = true;
        nextStart_ = t + double(frames) / sr;
        // The buffer holds sound from further along the timeline, so it is mixed at that time. At
        // 48000 Hz with t = 2, 480 frames and a read-ahead of 4800, the next start is 2.01 and the
        // mix time 2.1.
        sourceT = t + double(ahead_) / sr;
    }
    for (int c = 0; c < count; ++c)
        buffers_[std::size_t(c)] = {channels[c], samples};
    context_->process(std::span(buffers_.data(), std::size_t(count)), frames, sourceT);

    // The guard has put silence where the lane's sound was: an export must not deliver that as
    // the mix. (Rebuilding the effects could not bring the buffer back.)
    if (context_->pinned() && context_->needsRebuild())
        silenced_.store(true, std::memory_order_relaxed);
}

std::optional<MediaError> AudioTap::failure() const
{
    // The flag is never cleared in this class, so one silenced buffer fails the export even when
    // later ones are fine.
    if (!silenced_.load(std::memory_order_relaxed))
        return std::nullopt;
    QString name;
    // The name comes from the pinned project; without one, or when the track is not in it, the
    // name stays empty and the general wording is used.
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
