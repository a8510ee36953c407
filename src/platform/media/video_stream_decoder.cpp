#include "platform/media/video_stream_decoder.h"

#include "platform/media/decode_stats.h"
#include "platform/media/ffmpeg_support.h"
#include "platform/media/picture_pool.h"
#include "platform/media/picture_sizes.h"
#include "platform/sys/processors.h"

#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <mutex>
#include <vector>

namespace tx {

namespace {
// A forward jump longer than this seeks instead of decoding through.
constexpr double kSeekAheadSeconds = 2.0;
// A shorter one seeks when a key frame lies at least this far past the current frame.
constexpr double kKeySeekSeconds = 0.25;
// Converted frames a decoder keeps for reuse once its readers let go of them: a dozen of HD
// frames, fewer of larger ones (two at 4K and up), so that a large source's frames do not stay
// in its pool by the hundred MB.
constexpr std::int64_t kKeptFrameBytes = std::int64_t(100) << 20;

int framesKept(QSize size)
{
    const std::int64_t bytes = std::int64_t(size.width()) * size.height() * 4;
    return int(std::clamp<std::int64_t>(kKeptFrameBytes / std::max<std::int64_t>(bytes, 1), 2, 12));
}

std::atomic<int> liveDecoders {0};

// Pictures from 4K up decode on every processor the process may use: one such stream is the
// export's bottleneck, and frame threads idle when it keeps up. Smaller ones take the pool's share
// (0 lets openDecoder pick it).
int threadsFor(const AVStream* stream)
{
    const std::int64_t pixels = std::int64_t(stream->codecpar->width) * stream->codecpar->height;
    return pixels >= kUHDPixels ? usableProcessors() : 0;
}

} // namespace

// Named, not file-local: VideoStreamDecoder::Impl holds it, and a member of a class with external
// linkage must not have a type with internal linkage.
namespace video_stream_decoder_detail {

// BGRA converters for a decoder's pictures, shared with the buffers whose conversion it deferred:
// those run after the decoder has moved on (or is gone), possibly several at once on the threads
// that read them. Each conversion takes an idle converter (a new one when none is), so scaler
// contexts are made once per concurrent reader rather than per frame.
class Converters {
public:
    // Runs convert(BgraConverter&) with a converter no other thread is using.
    template <class Convert> bool lend(const Convert& convert)
    {
        std::unique_ptr<ff::BgraConverter> converter;
        {
            std::lock_guard lock(mutex_);
            if (!idle_.empty()) {
                converter = std::move(idle_.back());
                idle_.pop_back();
            }
        }
        if (!converter)
            converter = std::make_unique<ff::BgraConverter>();
        const bool ok = convert(*converter);
        std::lock_guard lock(mutex_);
        idle_.push_back(std::move(converter));
        return ok;
    }

private:
    std::mutex mutex_;
    std::vector<std::unique_ptr<ff::BgraConverter>> idle_;
};

} // namespace video_stream_decoder_detail

namespace {

// Codecs whose decoders, told AVDISCARD_NONREF, drop only pictures that no other picture refers
// to (H.264 pictures with nal_ref_idc 0, B-pictures of the MPEG codecs). Not HEVC, whose sub-layer
// non-reference pictures may still be referred to by higher temporal sub-layers, nor codecs whose
// skipped pictures could carry state (probabilities) that later ones read.
bool dropsOnlyUnreferenced(AVCodecID id)
{
    switch (id) {
    case AV_CODEC_ID_H264:
    case AV_CODEC_ID_MPEG1VIDEO:
    case AV_CODEC_ID_MPEG2VIDEO:
    case AV_CODEC_ID_MPEG4:
        return true;
    default:
        return false;
    }
}
} // namespace

struct VideoStreamDecoder::Impl {
    ff::FormatContextPtr fmt;
    ff::CodecContextPtr codec;
    AVStream* stream = nullptr;
    int streamIndex = -1;
    double origin = 0; // seconds of the asset's first sample in the stream's clock
    ff::FramePtr cur = ff::makeFrame(); // last frame decoded, its start in curStart
    ff::FramePtr next = ff::makeFrame();
    double curStart = -1e300;
    bool hasCur = false;
    bool hasNext = false;
    double nextStart = 0;
    bool eof = false; // no more frames after `next`
    PixelBufferRef converted; // BGRA of `cur`
    using Converters = video_stream_decoder_detail::Converters;
    std::shared_ptr<Converters> converters = std::make_shared<Converters>();
    std::unique_ptr<PixelBufferPool> pool;
    std::optional<ff::FrameReader> reader;
    std::optional<MediaError> failure; // the stream is damaged past `cur`
    QSize maximumSize; // empty: frames keep their own size
    SourceFit fit = SourceFit::within;
    QString fileName;

    // Pre-roll: while advancing to a target, a packet whose picture starts two frames or more
    // before it cannot be the one shown there, so the decoder is told to drop it when no other
    // picture refers to it (AVDISCARD_NONREF); near the target every packet is decoded again.
    // Should a dropped picture turn out to be the one shown after all (frame times that jump),
    // the target is decoded again without dropping.
    bool mayDrop = false; // the codec drops safely, and no dropping has misled
    int64_t frameTicks = 0; // a frame's duration in stream ticks (0: unknown)
    int64_t dropBefore = AV_NOPTS_VALUE; // packets this far before the target may be dropped
    int64_t droppedUpTo = AV_NOPTS_VALUE; // latest start of a packet sent to be dropped since the seek

    void beforeSend(const AVPacket& p)
    {
        AVDiscard discard = AVDISCARD_DEFAULT;
        if (dropBefore != AV_NOPTS_VALUE && p.pts != AV_NOPTS_VALUE
            && p.pts + 2 * std::max(frameTicks, p.duration) <= dropBefore) {
            discard = AVDISCARD_NONREF;
            droppedUpTo = droppedUpTo == AV_NOPTS_VALUE ? p.pts : std::max(droppedUpTo, p.pts);
        }
        codec->skip_frame = discard;
    }

    static int64_t ticksOf(const AVFrame* f)
    {
        return f->best_effort_timestamp != AV_NOPTS_VALUE ? f->best_effort_timestamp : f->pts;
    }

    // Every picture dropped since the seek starts at or before `cur`, so none of them is shown
    // at or after it.
    bool dropsHidden() const
    {
        if (droppedUpTo == AV_NOPTS_VALUE)
            return true;
        if (!hasCur)
            return false;
        const int64_t t = ticksOf(cur.get());
        return t != AV_NOPTS_VALUE && t >= droppedUpTo;
    }

    double frameSeconds(const AVFrame* f) const
    {
        int64_t ts = f->best_effort_timestamp;
        if (ts == AV_NOPTS_VALUE)
            ts = f->pts;
        if (ts == AV_NOPTS_VALUE)
            return curStart + 1.0 / 30.0;
        return ff::toSeconds(ts, stream->time_base) - origin;
    }

    // Decodes the next frame into `next`; false at the end of the stream or on damage (then
    // `failure` says why).
    bool decodeNext()
    {
        if (failure)
            return false;
        MediaError err;
        switch (reader->receive(next.get(), &err)) {
        case ff::FrameReader::Status::frame:
            DecodeStats::countVideoFrame();
            return true;
        case ff::FrameReader::Status::end:
            return false;
        case ff::FrameReader::Status::failed:
            failure = err;
            return false;
        }
        return false;
    }

    QSize outputSize(const AVFrame* f) const
    {
        const QSize own(f->width, f->height);
        if (maximumSize.isEmpty()
            || (own.width() <= maximumSize.width() && own.height() <= maximumSize.height()))
            return own;
        if (fit == SourceFit::within)
            return own.scaled(maximumSize, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
        const double k = std::min(
            double(maximumSize.width()) / own.width(), double(maximumSize.height()) / own.height());
        const auto side = [k](int length, int room) {
            const double exact = length * k;
            int n = int(std::lround(exact));
            if (std::abs(exact - n) > 1e-6) {
                n = int(std::floor(exact));
                if ((room - n) % 2 != 0)
                    ++n;
            }
            return std::clamp(n, 1, room);
        };
        return {side(own.width(), maximumSize.width()), side(own.height(), maximumSize.height())};
    }

    // A key frame (from the index) at or before `seconds` and at least kKeySeekSeconds past `cur`:
    // seeking there decodes fewer frames than decoding through to `seconds`.
    bool keyFrameBetween(double seconds) const
    {
        if (!hasCur || seconds < curStart + kKeySeekSeconds)
            return false;
        const int i = av_index_search_timestamp(stream, seekTicks(seconds), AVSEEK_FLAG_BACKWARD);
        const double tick = av_q2d(stream->time_base);
        const AVIndexEntry* key = i >= 0 ? avformat_index_get_entry(stream, i) : nullptr;
        return key && key->timestamp != AV_NOPTS_VALUE
            && double(key->timestamp) * tick - origin >= curStart + kKeySeekSeconds;
    }

    // The stream time a seek for the frame shown at `seconds` goes back from: a frame starting
    // within kSourceTimeEpsilon after it is the one shown there (see decodeTo), so a time that
    // lies a rounding error before a key frame seeks to that key frame, not to the one before.
    int64_t seekTicks(double seconds) const
    {
        return int64_t(std::floor((seconds + kSourceTimeEpsilon + origin) / av_q2d(stream->time_base)));
    }

    void seekTo(double seconds)
    {
        const int64_t ts = seekTicks(seconds);
        av_seek_frame(fmt.get(), streamIndex, ts, AVSEEK_FLAG_BACKWARD);
        avcodec_flush_buffers(codec.get());
        reader->reset(ts);
        droppedUpTo = AV_NOPTS_VALUE;
        failure.reset();
        hasCur = hasNext = false;
        eof = false;
        curStart = -1e300;
        converted.reset();
    }

    // Advances so that `cur` is the frame shown at `seconds`, dropping pictures before it that
    // cannot be shown; a target the dropping missed is decoded again after a seek, without it.
    bool advanceTo(double seconds)
    {
        if (mayDrop) {
            dropBefore = int64_t(std::floor((seconds + origin) / av_q2d(stream->time_base)));
            const bool ok = decodeTo(seconds);
            dropBefore = AV_NOPTS_VALUE;
            if (droppedUpTo == AV_NOPTS_VALUE || (ok && dropsHidden()))
                return ok;
            mayDrop = false;
            seekTo(seconds);
        }
        return decodeTo(seconds);
    }

    bool decodeTo(double seconds)
    {
        if (!hasCur) {
            if (!decodeNext())
                return false;
            std::swap(cur, next);
            curStart = frameSeconds(cur.get());
            hasCur = true;
            converted.reset();
        }
        for (;;) {
            if (!hasNext) {
                if (eof || !decodeNext()) {
                    if (failure)
                        return false; // damaged after `cur`: not the real last frame
                    eof = true;
                    return true; // the last frame stays on screen
                }
                hasNext = true;
                nextStart = frameSeconds(next.get());
            }
            if (nextStart > seconds + kSourceTimeEpsilon)
                return true;
            std::swap(cur, next);
            av_frame_unref(next.get());
            curStart = nextStart;
            hasNext = false;
            converted.reset();
        }
    }
};

VideoStreamDecoder::VideoStreamDecoder()
    : d(std::make_unique<Impl>())
{
    liveDecoders.fetch_add(1, std::memory_order_relaxed);
}

VideoStreamDecoder::~VideoStreamDecoder()
{
    liveDecoders.fetch_sub(1, std::memory_order_relaxed);
}

int VideoStreamDecoder::liveCount()
{
    return liveDecoders.load(std::memory_order_relaxed);
}

std::unique_ptr<VideoStreamDecoder> VideoStreamDecoder::open(
    const QString& path, std::int32_t trackID, MediaError* error, int threads)
{
    std::unique_ptr<VideoStreamDecoder> dec(new VideoStreamDecoder());
    Impl& d = *dec->d;
    auto in = ff::openStream(path, trackID, AVMEDIA_TYPE_VIDEO, "video", error);
    if (!in)
        return {};
    d.fmt = std::move(in->fmt);
    d.streamIndex = in->index;
    d.stream = in->stream;
    d.origin = in->origin;
    d.codec = ff::openDecoder(d.stream, threads > 0 ? threads : threadsFor(d.stream), error);
    if (!d.codec)
        return {};
    d.fileName = QFileInfo(path).fileName();
    d.reader.emplace(d.fmt.get(), d.codec.get(), d.streamIndex, d.fileName);
    const AVRational rate
        = d.stream->avg_frame_rate.num > 0 ? d.stream->avg_frame_rate : d.stream->r_frame_rate;
    if (dropsOnlyUnreferenced(d.codec->codec_id) && rate.num > 0 && rate.den > 0) {
        d.frameTicks = av_rescale_q_rnd(
            1, av_inv_q(rate), d.stream->time_base, AVRounding(AV_ROUND_UP | AV_ROUND_PASS_MINMAX));
        d.mayDrop = d.frameTicks > 0;
    }
    d.reader->setBeforeSend([&d](const AVPacket& p) { d.beforeSend(p); });
    return dec;
}

void VideoStreamDecoder::releaseConverted()
{
    d->converted.reset();
    d->pool.reset(); // buffers still out are freed as they come back
    ff::releaseIdlePictures(d->codec.get());
}

void VideoStreamDecoder::setMaximumSize(QSize size, SourceFit fit)
{
    if (size == d->maximumSize && fit == d->fit)
        return;
    d->maximumSize = size;
    d->fit = fit;
    d->converted.reset();
}

int VideoStreamDecoder::width() const
{
    return d->codec->width;
}
int VideoStreamDecoder::height() const
{
    return d->codec->height;
}

std::size_t VideoStreamDecoder::heldBytes() const
{
    const AVCodecContext* c = d->codec.get();
    const auto format
        = c->pix_fmt != AV_PIX_FMT_NONE ? c->pix_fmt : AVPixelFormat(d->stream->codecpar->format);
    const int size = av_image_get_buffer_size(format, c->width, c->height, 1);
    const std::size_t picture = size > 0 ? std::size_t(size) : std::size_t(c->width) * c->height * 3 / 2;
    // References as the stream declares them (at least one), pictures held back for reordering,
    // one in work per frame thread, and `cur` and `next`.
    const int pictures
        = std::max(1, c->refs) + std::max(0, c->has_b_frames) + std::max(1, c->thread_count) + 2;
    std::size_t bytes = picture * std::size_t(pictures);
    if (d->converted && d->converted->hasPixels())
        bytes += std::size_t(d->converted->bytesPerRow()) * std::size_t(d->converted->height());
    return bytes;
}

PixelBufferRef VideoStreamDecoder::frameAt(
    double seconds, MediaError* error, double* frameStart, double* frameEnd)
{
    const bool behind = d->hasCur && seconds + kSourceTimeEpsilon < d->curStart;
    const bool farAhead = d->hasCur && seconds > d->curStart + kSeekAheadSeconds;
    const bool keyAhead = !behind && !farAhead && d->keyFrameBetween(seconds);
    if (!d->hasCur || behind || farAhead || keyAhead) {
        // Only seek when the target is not simply the next stretch of a fresh decoder.
        if (d->hasCur || seconds > kSeekAheadSeconds)
            d->seekTo(seconds);
    }
    if (!d->advanceTo(seconds) || !d->hasCur) {
        if (error)
            *error = d->failure.value_or(MediaError::make(MediaError::decodeFailed,
                QStringLiteral("No picture could be decoded from %1.").arg(d->fileName)));
        return {};
    }
    if (frameStart)
        *frameStart = d->curStart;
    if (frameEnd)
        *frameEnd = d->hasNext ? d->nextStart : std::numeric_limits<double>::infinity();
    if (!d->converted) {
        const QSize size = d->outputSize(d->cur.get());
        if (!d->pool || d->pool->size() != size)
            d->pool = std::make_unique<PixelBufferPool>(size, framesKept(size));
        auto buf = d->pool->get();
        const AVFrame* frame = d->cur.get();
        if (YuvPicture::canHold(frame) && sws_isSupportedInput(AVPixelFormat(frame->format))) {
            // The picture is converted (and scaled to the size asked for) only when something
            // reads its pixels: a frame encoded from its YUV samples never is.
            auto picture = std::make_shared<const YuvPicture>(frame);
            buf->setOpaque(true);
            const bool throughYuv = d->fit == SourceFit::frame;
            buf->deferPixels([picture, converters = d->converters, throughYuv](
                                 std::uint8_t* data, int bytesPerRow, int width, int height) {
                // In bands over the work pool, as below.
                if (!converters->lend([&](ff::BgraConverter& c) {
                        return c.convert(picture->frame(), data, bytesPerRow, width, height, 0, throughYuv);
                    })) {
                    // Only when out of memory (the format was checked): black, not stale pixels.
                    qWarning("A picture couldn't be converted.");
                    for (int y = 0; y < height; ++y) {
                        auto* p = reinterpret_cast<std::uint32_t*>(data + std::ptrdiff_t(y) * bytesPerRow);
                        std::fill(p, p + width, 0xff000000u);
                    }
                }
            });
            buf->setYuvSource(std::move(picture));
        } else if (!d->converters->lend([&](ff::BgraConverter& c) {
                       // In bands over the work pool: a large picture's conversion (a 4K frame
                       // scaled down with it) would otherwise hold this track's step on one core.
                       return c.convert(frame, *buf, 0, d->fit == SourceFit::frame);
                   })) {
            if (error)
                *error = MediaError::make(
                    MediaError::decodeFailed, QStringLiteral("A picture couldn't be converted."));
            return {};
        }
        d->converted = std::move(buf);
    }
    return d->converted;
}

} // namespace tx
