#include "platform/media/video_stream_decoder.h"

#include "platform/media/ffmpeg_support.h"

#include <cmath>

namespace tx {

namespace {
// A forward jump longer than this seeks instead of decoding through.
constexpr double kSeekAheadSeconds = 2.0;
// Half a tick of tolerance so that a frame time computed in another timescale still hits.
constexpr double kEpsilon = 1e-4;
} // namespace

struct VideoStreamDecoder::Impl {
    ff::FormatContextPtr fmt;
    ff::CodecContextPtr codec;
    AVStream* stream = nullptr;
    int streamIndex = -1;
    double origin = 0; // seconds of the asset's first sample in the stream's clock
    ff::PacketPtr pkt = ff::makePacket();
    ff::FramePtr cur = ff::makeFrame(); // last frame decoded, its start in curStart
    ff::FramePtr next = ff::makeFrame();
    double curStart = -1e300;
    bool hasCur = false;
    bool hasNext = false;
    double nextStart = 0;
    bool eof = false; // no more frames after `next`
    bool flushed = false;
    PixelBufferRef converted; // BGRA of `cur`
    ff::BgraConverter converter;
    std::unique_ptr<PixelBufferPool> pool;
    int consecutiveErrors = 0;

    double frameSeconds(const AVFrame* f) const
    {
        int64_t ts = f->best_effort_timestamp;
        if (ts == AV_NOPTS_VALUE)
            ts = f->pts;
        if (ts == AV_NOPTS_VALUE)
            return curStart + 1.0 / 30.0;
        return ff::toSeconds(ts, stream->time_base) - origin;
    }

    // Decodes the next frame into `next`; false at the end or on a fatal error.
    bool decodeNext()
    {
        for (;;) {
            int rc = avcodec_receive_frame(codec.get(), next.get());
            if (rc == 0) {
                consecutiveErrors = 0;
                return true;
            }
            if (rc == AVERROR_EOF)
                return false;
            if (rc != AVERROR(EAGAIN))
                return false;
            if (flushed)
                return false;
            rc = av_read_frame(fmt.get(), pkt.get());
            if (rc < 0) {
                avcodec_send_packet(codec.get(), nullptr);
                flushed = true;
                continue;
            }
            if (pkt->stream_index == streamIndex) {
                rc = avcodec_send_packet(codec.get(), pkt.get());
                // Damaged packets are skipped; a long run of them ends the stream.
                if (rc < 0 && rc != AVERROR(EAGAIN) && ++consecutiveErrors > 200) {
                    av_packet_unref(pkt.get());
                    return false;
                }
            }
            av_packet_unref(pkt.get());
        }
    }

    void seekTo(double seconds)
    {
        const int64_t ts = int64_t(std::floor((seconds + origin) / av_q2d(stream->time_base)));
        av_seek_frame(fmt.get(), streamIndex, ts, AVSEEK_FLAG_BACKWARD);
        avcodec_flush_buffers(codec.get());
        hasCur = hasNext = false;
        eof = flushed = false;
        curStart = -1e300;
        converted.reset();
    }

    // Advances so that `cur` is the frame shown at `seconds`.
    bool advanceTo(double seconds)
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
                    eof = true;
                    return true; // the last frame stays on screen
                }
                hasNext = true;
                nextStart = frameSeconds(next.get());
            }
            if (nextStart > seconds + kEpsilon)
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
}

VideoStreamDecoder::~VideoStreamDecoder() = default;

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
    d.codec = ff::openDecoder(d.stream, threads, error);
    if (!d.codec)
        return {};
    return dec;
}

int VideoStreamDecoder::width() const
{
    return d->codec->width;
}
int VideoStreamDecoder::height() const
{
    return d->codec->height;
}

PixelBufferRef VideoStreamDecoder::frameAt(double seconds, MediaError* error, double* frameStart)
{
    const bool behind = d->hasCur && seconds + kEpsilon < d->curStart;
    const bool farAhead = d->hasCur && seconds > d->curStart + kSeekAheadSeconds;
    if (!d->hasCur || behind || farAhead) {
        // Only seek when the target is not simply the next stretch of a fresh decoder.
        if (d->hasCur || seconds > kSeekAheadSeconds)
            d->seekTo(seconds);
    }
    if (!d->advanceTo(seconds) || !d->hasCur) {
        if (error)
            *error
                = MediaError::make(MediaError::decodeFailed, QStringLiteral("No picture could be decoded."));
        return {};
    }
    if (frameStart)
        *frameStart = d->curStart;
    if (!d->converted) {
        const QSize size(d->cur->width, d->cur->height);
        if (!d->pool || d->pool->size() != size)
            d->pool = std::make_unique<PixelBufferPool>(size, 12);
        auto buf = d->pool->get();
        if (!d->converter.convert(d->cur.get(), *buf)) {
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
