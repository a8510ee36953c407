/*
 * Reads one track of an asset in time order, and separately decodes a file's first audio track
 * whole. A reader needs an output added before startReading(), which clips the range and opens the
 * one decoder that fits; the copy methods then move a shared cursor, `next`, towards `end`, both
 * in source seconds. Before starting, or for the other kind of track, the copy methods return
 * nothing. The small tolerances keep rounding in those seconds from producing an extra sample at
 * the end.
 */
#include "platform/media/asset_reader.h"

#include "platform/media/asset.h"
#include "platform/media/audio_stream_reader.h"
#include "platform/media/video_stream_decoder.h"

#include <QFileInfo>
#include <cmath>

namespace tx {

struct AssetReader::Impl {
    std::shared_ptr<Asset> asset;
    std::optional<TimeRange> range;
    // 0 means no output has been chosen yet; the add methods and startReading() test for it.
    std::int32_t trackID = 0;
    bool video = false;
    double rate = 0;
    int channels = 0;
    bool started = false;
    std::unique_ptr<VideoStreamDecoder> vdec;
    std::unique_ptr<AudioStreamReader> areader;
    // Seconds per frame, used as it stands when the track gives no nominal rate.
    double frameStep = 1.0 / 30.0;
    double next = 0; // video: next time to ask for; audio: source time of the next frame
    double end = 0;
    // The frame handed out last, kept to recognise a repeat.
    PixelBufferRef last;
};

AssetReader::AssetReader(std::shared_ptr<Asset> asset)
    : d(std::make_unique<Impl>())
{
    d->asset = std::move(asset);
}

AssetReader::~AssetReader() = default;

void AssetReader::setTimeRange(std::optional<TimeRange> range)
{
    d->range = range;
}

bool AssetReader::addVideoOutput(std::int32_t trackID)
{
    if (d->trackID || d->started)
        return false;
    auto t = d->asset->track(trackID);
    if (!t || t->mediaType != MediaType::video)
        return false;
    d->trackID = trackID;
    d->video = true;
    if (t->nominalFrameRate > 0)
        d->frameStep = 1.0 / t->nominalFrameRate;
    return true;
}

bool AssetReader::addAudioOutput(std::int32_t trackID, double sampleRate, int channels)
{
    if (d->trackID || d->started)
        return false;
    auto t = d->asset->track(trackID);
    if (!t || t->mediaType != MediaType::audio)
        return false;
    d->trackID = trackID;
    d->rate = sampleRate;
    d->channels = channels;
    return true;
}

bool AssetReader::startReading(MediaError* error)
{
    MediaError err;
    if (!d->trackID || !d->asset->load(&err)) {
        error_
            = d->trackID ? err : MediaError::make(MediaError::invalidArgument, QStringLiteral("No output."));
        if (error)
            *error = *error_;
        return false;
    }
    // The track is sure to be found: an add method already looked it up, and a loaded asset's
    // tracks don't change.
    const auto t = *d->asset->track(d->trackID);
    const double trackEnd = t.timeRange.end().seconds();
    // The range is clipped to the track: one from 2 s to 22 s on a track ending at 10 s reads 2 to
    // 10 s.
    d->next = d->range ? std::max(0.0, d->range->start.seconds()) : 0.0;
    d->end = d->range ? std::min(trackEnd, d->range->end().seconds()) : trackEnd;
    if (d->video)
        d->vdec = VideoStreamDecoder::open(d->asset->path(), d->trackID, &err);
    else {
        d->areader = AudioStreamReader::open(d->asset->path(), d->trackID, d->rate, d->channels, &err);
        if (d->areader && d->next > 0)
            d->areader->seek(d->next);
    }
    if (!d->vdec && !d->areader) {
        error_ = err;
        if (error)
            *error = err;
        return false;
    }
    d->started = true;
    return true;
}

std::optional<AssetReader::VideoSample> AssetReader::copyNextVideoSample()
{
    if (!d->vdec)
        return std::nullopt;
    // Steps frame by frame: each call gives the next distinct decoded frame.
    while (d->next < d->end - 1e-9) {
        double start = 0;
        MediaError err;
        auto f = d->vdec->frameAt(d->next, &err, &start);
        // Normally the next request is one step after the frame's start. If that start lies well
        // back, half a step guarantees progress: at 25 fps, asking for 1.00 and getting a frame
        // from 0.90 gives max(1.02, 0.94) = 1.02. It runs before the checks below so that a
        // repeated frame cannot loop for ever.
        d->next = std::max(d->next + d->frameStep * 0.5, start + d->frameStep);
        if (!f) {
            error_ = err;
            return std::nullopt;
        }
        if (f == d->last)
            continue; // the end of the stream repeats its last frame
        d->last = f;
        return VideoSample {f, start};
    }
    return std::nullopt;
}

std::optional<AssetReader::AudioSample> AssetReader::copyNextAudioSample(int maxFrames)
{
    if (!d->areader || d->next >= d->end - 1e-9)
        return std::nullopt;
    const double rate = d->areader->sampleRate();
    // A partial frame counts as a whole one, but 24000.0000001 left by rounding must stay 24000
    // and not become 24001, hence the 1e-6. Taking the minimum before the cast keeps a long range
    // within int.
    const int left = int(std::min<double>(maxFrames, std::ceil((d->end - d->next) * rate - 1e-6)));
    if (left <= 0)
        return std::nullopt;
    AudioSample s;
    s.time = d->next;
    s.channels.assign(std::size_t(d->areader->channels()), std::vector<float>(std::size_t(left)));
    std::vector<float*> ptrs;
    for (auto& c : s.channels)
        ptrs.push_back(c.data());
    const int n = d->areader->read(ptrs.data(), left);
    // No frames means the end or a failure; the stream reader's error tells them apart.
    if (n <= 0) {
        error_ = d->areader->error();
        return std::nullopt;
    }
    for (auto& c : s.channels)
        c.resize(std::size_t(n));
    // Advances by the frames really read, which may be fewer than asked: 4096 at 48000 Hz is about
    // 0.085 s.
    d->next += n / rate;
    return s;
}

std::optional<DecodedAudio> readAudioFile(
    const QString& path, double sampleRate, int channels, MediaError* error)
{
    auto asset = Asset::make(path);
    MediaError err;
    if (!asset->load(&err)) {
        if (error)
            *error = err;
        return std::nullopt;
    }
    auto tracks = asset->tracks(MediaType::audio);
    if (tracks.empty()) {
        if (error)
            *error = MediaError::make(MediaError::unreadable,
                QStringLiteral("%1 contains no audio.").arg(QFileInfo(path).fileName()));
        return std::nullopt;
    }
    auto reader = AudioStreamReader::open(path, tracks[0].trackID, sampleRate, channels, &err);
    if (!reader) {
        if (error)
            *error = err;
        return std::nullopt;
    }
    DecodedAudio out;
    // Rate and channel count are taken from the opened reader, because the caller may have passed
    // 0 for either.
    out.sampleRate = reader->sampleRate();
    out.channels.assign(std::size_t(reader->channels()), {});
    // One buffer per channel serves all reads. The buffers are never resized, so the pointers
    // taken below stay valid.
    std::vector<std::vector<float>> chunk(out.channels.size(), std::vector<float>(16384));
    std::vector<float*> ptrs;
    for (auto& c : chunk)
        ptrs.push_back(c.data());
    for (;;) {
        const int n = reader->read(ptrs.data(), 16384);
        if (n <= 0)
            break;
        for (std::size_t c = 0; c < chunk.size(); ++c)
            out.channels[c].insert(out.channels[c].end(), chunk[c].begin(), chunk[c].begin() + n);
    }
    // The loop ends the same way for damage and for a normal end, so the error has to be checked
    // before the result is used.
    if (auto damage = reader->error()) {
        // A file cut short must not pass for a shorter recording.
        if (error)
            *error = *damage;
        return std::nullopt;
    }
    // A file can have an audio track that yields no frames; it is reported like one without sound.
    if (out.frameCount() == 0) {
        if (error)
            *error = MediaError::make(MediaError::unreadable,
                QStringLiteral("%1 contains no audio.").arg(QFileInfo(path).fileName()));
        return std::nullopt;
    }
    return out;
}

} // namespace tx
