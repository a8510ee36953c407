/*
 * Opens a media file with FFmpeg and turns its usable streams into AssetTrack values. The track,
 * duration and probe queries go through load(), whose once-flag runs loadLocked() for the first
 * caller while others wait. The stored outcome is not written again after that, which is why the
 * queries read it without a lock. Times are shifted so that the container's start is second 0, and
 * a stream's duration comes from the best source available, with a scan of its packets as the last
 * resort.
 */
#include "platform/media/asset.h"

#include "platform/media/ffmpeg_support.h"

#include <QFileInfo>
#include <QImageReader>
#include <cmath>
#include <optional>

namespace tx {

namespace {

// Timescale for durations: the stream's own when it is an integer tick rate, else microseconds.
MediaTime durationFrom(int64_t ts, AVRational tb)
{
    // With a time base of 1/48000, a ts of 96000 is kept exactly as 96000 ticks at 48000, or 2 s.
    // A base such as 1001/30000 has no whole number of ticks per second and goes through seconds.
    if (tb.num == 1 && tb.den > 0 && tb.den <= INT32_MAX)
        return {ts, tb.den};
    return MediaTime::fromSeconds(ff::toSeconds(ts, tb), 1000000);
}

// The exact end of a stream when the container does not say: the last packet's end.
MediaTime scanStreamDuration(const QString& path, int streamIndex, double origin)
{
    // Reading packets moves the demuxer's position, so the scan opens a context of its own and
    // leaves the caller's where it was.
    auto ctx = ff::openInput(path, nullptr);
    if (!ctx)
        return MediaTime::zero();
    AVStream* st = ctx->streams[streamIndex];
    auto pkt = ff::makePacket();
    int64_t end = AV_NOPTS_VALUE;
    while (av_read_frame(ctx.get(), pkt.get()) >= 0) {
        if (pkt->stream_index == streamIndex && pkt->pts != AV_NOPTS_VALUE) {
            // Packets come in decode order, so the last one read need not end last. With times 0,
            // 3, 1, 2 and a duration of 1 each, the end is 4, though the final packet ends at 3.
            const int64_t e = pkt->pts + std::max<int64_t>(pkt->duration, 0);
            if (end == AV_NOPTS_VALUE || e > end)
                end = e;
        }
        // The packet is reused for each read, so its data must be released before the next one or
        // it would leak.
        av_packet_unref(pkt.get());
    }
    if (end == AV_NOPTS_VALUE)
        return MediaTime::zero();
    return MediaTime::fromSeconds(std::max(0.0, ff::toSeconds(end, st->time_base) - origin), 1000000);
}

MediaError tooLarge(const QString& name, qint64 width, qint64 height)
{
    return MediaError::make(MediaError::tooLarge,
        QStringLiteral("%1 is too large to show: %2 × %3 pixels is more than %4 megapixels.")
            .arg(name)
            .arg(width)
            .arg(height)
            .arg(MediaError::kMaxPixels / 1'000'000));
}

} // namespace

std::shared_ptr<Asset> Asset::make(const QString& path)
{
    // The private constructor makes this the only way in, so a shared_ptr owns each asset, as
    // shared_from_this() in loadLocked() requires.
    return std::shared_ptr<Asset>(new Asset(path));
}

Asset::Asset(QString path)
    : path_(std::move(path))
{
}

bool Asset::load(MediaError* error) const
{
    std::call_once(once_, [this] { loadLocked(); });
    // The caller's error is written only on failure; after a success it keeps its old value.
    if (!ok_ && error)
        *error = error_;
    return ok_;
}

void Asset::loadLocked() const
{
    auto ctx = ff::openInput(path_, &error_);
    if (!ctx)
        return;
    // The container counts its start in microseconds: 1400000 gives an origin of 1.4 s, and a
    // stream starting at 1.5 s then begins at 0.1 s.
    const double origin = ctx->start_time != AV_NOPTS_VALUE ? double(ctx->start_time) / AV_TIME_BASE : 0.0;
    // load() is const, so the cast is needed to fill the tracks' pointers. Those are weak: the
    // asset owns its tracks, and strong ones would keep it alive for ever.
    auto self = std::const_pointer_cast<Asset>(shared_from_this());
    const QString name = QFileInfo(path_).fileName();
    std::optional<MediaError> unusablePicture; // a picture stream without a size we can show
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        AVStream* st = ctx->streams[i];
        const AVCodecParameters* par = st->codecpar;
        AssetTrack t;
        if (par->codec_type == AVMEDIA_TYPE_VIDEO) {
            // Cover art and thumbnails inside audio files are not a picture track.
            if (st->disposition & AV_DISPOSITION_ATTACHED_PIC)
                continue;
            if (par->width <= 0 || par->height <= 0) {
                // The decoder refused the size the header claims; ask the header itself which, so
                // that the message can say whether the picture is too large or simply invalid.
                const QSize claimed = QImageReader(path_).size();
                // Widened to 64 bits before multiplying, since 50000 × 50000 already overflows an
                // int.
                if (claimed.width() > 0 && claimed.height() > 0
                    && qint64(claimed.width()) * claimed.height() > MediaError::kMaxPixels)
                    unusablePicture = tooLarge(name, claimed.width(), claimed.height());
                else
                    unusablePicture = MediaError::make(MediaError::unreadable,
                        QStringLiteral("%1 can't be shown: its picture size isn't valid.").arg(name));
                // The error is only remembered here, so a file with usable sound still loads
                // without its picture.
                continue;
            }
            // A size above the limit fails the whole file, and tracks already gathered from
            // earlier streams are dropped.
            if (qint64(par->width) * par->height > MediaError::kMaxPixels) {
                error_ = tooLarge(name, par->width, par->height);
                tracks_.clear();
                return;
            }
            t.mediaType = MediaType::video;
            t.naturalSize = QSizeF(par->width, par->height);
            // The average rate is preferred and the stream's base rate stands in when it is unset;
            // 30000/1001 becomes about 29.97, and 0 means unknown.
            const AVRational fr = st->avg_frame_rate.num > 0 ? st->avg_frame_rate : st->r_frame_rate;
            t.nominalFrameRate = fr.num > 0 && fr.den > 0 ? av_q2d(fr) : 0;
            const AVRational sar
                = st->sample_aspect_ratio.num > 0 ? st->sample_aspect_ratio : par->sample_aspect_ratio;
            if (sar.num > 0 && sar.den > 0) {
                t.sampleAspectNum = sar.num;
                t.sampleAspectDen = sar.den;
            }
            const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(AVPixelFormat(par->format));
            t.hasAlpha = desc && (desc->flags & AV_PIX_FMT_FLAG_ALPHA);
            t.isHD = ff::effectiveColorspace(par->color_space, par->height) == SWS_CS_ITU709;
            t.colourMatrix = par->color_space;
            t.colourPrimaries = par->color_primaries;
            t.colourTransfer = par->color_trc;
            if (const auto* m = reinterpret_cast<const int32_t*>(
                    av_stream_get_side_data(st, AV_PKT_DATA_DISPLAYMATRIX, nullptr))) {
                // The display matrix holds a, b, u, c, d, v, x, y, w; a..d and x, y in 16.16.
                auto fx = [](int32_t v) { return double(v) / 65536.0; };
                // In 16.16 the value 65536 is 1.0, so a quarter turn stored as m[1] = 65536 and
                // m[3] = -65536 gives b = 1 and c = -1. Entries 2, 5 and 8 are the fixed column
                // that AffineTransform leaves out.
                t.preferredTransform = {fx(m[0]), fx(m[1]), fx(m[3]), fx(m[4]), fx(m[6]), fx(m[7])};
            }
        } else if (par->codec_type == AVMEDIA_TYPE_AUDIO) {
            if (par->sample_rate <= 0)
                continue;
            t.mediaType = MediaType::audio;
            t.sampleRate = par->sample_rate;
            t.channelCount = par->ch_layout.nb_channels;
        } else {
            continue;
        }
        t.asset = self;
        t.trackID = int32_t(i) + 1;
        t.codecName = QString::fromUtf8(avcodec_get_name(par->codec_id));
        const double start
            = st->start_time != AV_NOPTS_VALUE ? ff::toSeconds(st->start_time, st->time_base) - origin : 0.0;
        MediaTime dur;
        // The stream's own duration comes first, then the container's less the late start: 10 s
        // with a stream starting at 0.5 s leaves 9.5 s. Only when both are missing is the whole
        // file read.
        if (st->duration > 0 && st->duration != AV_NOPTS_VALUE)
            dur = durationFrom(st->duration, st->time_base);
        else if (ctx->duration > 0)
            dur = MediaTime::fromSeconds(
                double(ctx->duration) / AV_TIME_BASE - std::max(0.0, start), 1000000);
        else
            dur = scanStreamDuration(path_, int(i), origin)
                - MediaTime::fromSeconds(std::max(0.0, start), 1000000);
        t.timeRange = {MediaTime::fromSeconds(std::max(0.0, start), 1000000), dur};
        // The asset lasts until its latest track end, not the sum of lengths: tracks covering 0 to
        // 10 s and 0.5 to 10.5 s give 10.5 s.
        if (t.timeRange.end() > duration_)
            duration_ = t.timeRange.end();
        tracks_.push_back(t);
    }
    if (tracks_.empty() && unusablePicture) {
        error_ = *unusablePicture;
        return;
    }
    probe_ = ff::keepProbe(ctx.get(), path_);
    // Set last, so every early return above leaves the load marked as failed.
    ok_ = true;
}

std::shared_ptr<const ff::ProbedFile> Asset::probe() const
{
    return load() ? probe_ : nullptr;
}

std::vector<AssetTrack> Asset::tracks(MediaType type) const
{
    std::vector<AssetTrack> out;
    if (!load())
        return out;
    for (const auto& t : tracks_)
        if (t.mediaType == type)
            out.push_back(t);
    return out;
}

std::vector<AssetTrack> Asset::tracks() const
{
    if (!load())
        return {};
    return tracks_;
}

std::optional<AssetTrack> Asset::track(std::int32_t trackID) const
{
    if (!load())
        return std::nullopt;
    for (const auto& t : tracks_)
        if (t.trackID == trackID)
            return t;
    return std::nullopt;
}

MediaTime Asset::duration() const
{
    if (!load())
        return MediaTime::zero();
    return duration_;
}

} // namespace tx
