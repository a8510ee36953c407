#include "media/video_thumbnails.h"

#include "platform/media/ffmpeg_support.h"

#include <QFileInfo>
#include <QTransform>
#include <cmath>
#include <optional>

namespace tx {

namespace {

// The first video stream with a picture size, as the asset lists its tracks; -1 without one.
int firstVideoStream(const AVFormatContext* fmt)
{
    for (unsigned i = 0; i < fmt->nb_streams; ++i) {
        const AVStream* st = fmt->streams[i];
        if (st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !(st->disposition & AV_DISPOSITION_ATTACHED_PIC)
            && st->codecpar->width > 0 && st->codecpar->height > 0)
            return int(i);
    }
    return -1;
}

// The rotation and mirroring of the display matrix (a, b, c, d); identity without one.
QTransform displayTransform(const AVStream* st)
{
    const auto* m
        = reinterpret_cast<const int32_t*>(av_stream_get_side_data(st, AV_PKT_DATA_DISPLAYMATRIX, nullptr));
    if (!m)
        return {};
    // The matrix holds a, b, u, c, d, v, x, y, w; a..d in 16.16.
    auto fx = [](int32_t v) { return std::round(double(v) / 65536.0); };
    return QTransform(fx(m[0]), fx(m[1]), fx(m[3]), fx(m[4]), 0, 0);
}

// Pixels of the decoded picture once scaled to fit the box, the pixel aspect applied.
QSize fittedSize(const AVStream* st, QSize box)
{
    const AVCodecParameters* par = st->codecpar;
    AVRational sar = st->sample_aspect_ratio.num > 0 ? st->sample_aspect_ratio : par->sample_aspect_ratio;
    if (sar.num <= 0 || sar.den <= 0)
        sar = {1, 1};
    QSize display(int(std::lround(par->width * av_q2d(sar))), par->height);
    display = display.expandedTo(QSize(1, 1));
    if (display.width() > box.width() || display.height() > box.height())
        display = display.scaled(box, Qt::KeepAspectRatio);
    return display.expandedTo(QSize(1, 1));
}

class ThumbnailDecoder {
public:
    ThumbnailDecoder(ff::FormatContextPtr fmt, int index, ff::CodecContextPtr codec, const QString& name)
        : fmt_(std::move(fmt))
        , index_(index)
        , codec_(std::move(codec))
        , reader_(fmt_.get(), codec_.get(), index, name)
    {
        // Only key frames are decoded; the frames between them are read and dropped unseen. No
        // other frame is predicted from a key frame decoded here, and at thumbnail size the
        // deblocking filter shows nothing, so it is skipped.
        codec_->skip_frame = AVDISCARD_NONKEY;
        codec_->skip_loop_filter = AVDISCARD_ALL;
    }

    // The key frame at or before `ts` (stream ticks), or, for a stream whose pictures are not
    // marked as key frames, the first frame at or after it. Null when none can be decoded.
    const AVFrame* frameAt(int64_t ts)
    {
        if (const AVFrame* f = seekAndTake(ts, false))
            return f;
        if (codec_->skip_frame == AVDISCARD_DEFAULT)
            return nullptr;
        codec_->skip_frame = AVDISCARD_DEFAULT;
        codec_->skip_loop_filter = AVDISCARD_DEFAULT;
        return seekAndTake(ts, true);
    }

    // Which key frame a seek to `ts` lands on, by its index entry; none when the demuxer keeps
    // no index or the stream is not decoded key frames only.
    std::optional<int64_t> keyFrameAt(int64_t ts) const
    {
        if (codec_->skip_frame != AVDISCARD_NONKEY)
            return std::nullopt;
        AVStream* st = fmt_->streams[index_];
        const int i = av_index_search_timestamp(st, ts, AVSEEK_FLAG_BACKWARD);
        const AVIndexEntry* entry = i >= 0 ? avformat_index_get_entry(st, i) : nullptr;
        return entry ? std::optional<int64_t>(entry->pos) : std::nullopt;
    }

private:
    const AVFrame* seekAndTake(int64_t ts, bool untilTarget)
    {
        if (av_seek_frame(fmt_.get(), index_, ts, AVSEEK_FLAG_BACKWARD) < 0)
            av_seek_frame(fmt_.get(), index_, ts, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY);
        avcodec_flush_buffers(codec_.get());
        reader_.reset();
        bool any = false;
        for (;;) {
            const auto status = reader_.receive(next_.get(), nullptr);
            if (status != ff::FrameReader::Status::frame)
                return any ? frame_.get() : nullptr; // the last frame before the end
            std::swap(frame_, next_);
            av_frame_unref(next_.get());
            any = true;
            if (!untilTarget || frame_->best_effort_timestamp == AV_NOPTS_VALUE
                || frame_->best_effort_timestamp >= ts)
                return frame_.get();
        }
    }

    ff::FormatContextPtr fmt_;
    int index_;
    ff::CodecContextPtr codec_;
    ff::FrameReader reader_;
    ff::FramePtr frame_ = ff::makeFrame();
    ff::FramePtr next_ = ff::makeFrame();
};

} // namespace

QList<QImage> VideoThumbnails::make(const QString& path, const std::vector<double>& times, QSize maxSize)
{
    QList<QImage> images;
    ff::FormatContextPtr fmt = ff::openInput(path, nullptr);
    if (!fmt)
        return images;
    const int index = firstVideoStream(fmt.get());
    if (index < 0)
        return images;
    AVStream* st = fmt->streams[index];
    for (unsigned i = 0; i < fmt->nb_streams; ++i)
        if (int(i) != index)
            fmt->streams[i]->discard = AVDISCARD_ALL;
    // One decoding thread: a lone key frame gains nothing from frame threads, and the preview
    // pool already makes the thumbnails of several items side by side.
    ff::CodecContextPtr codec = ff::openDecoder(st, 1, nullptr);
    if (!codec)
        return images;

    const QTransform upright = displayTransform(st);
    // The box applies to the upright picture: a quarter turn swaps it.
    const QSize box = std::abs(upright.m12()) > std::abs(upright.m11()) ? maxSize.transposed() : maxSize;
    const QSize size = fittedSize(st, box);
    const int64_t start = st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;
    const double tick = av_q2d(st->time_base);

    ThumbnailDecoder decoder(std::move(fmt), index, std::move(codec), QFileInfo(path).fileName());
    ff::BgraConverter converter;
    int64_t lastShown = AV_NOPTS_VALUE;
    std::optional<int64_t> lastKey;
    QImage last;
    for (double t : times) {
        const int64_t ts = start + int64_t(std::llround(std::max(0.0, t) / tick));
        // Two times within one stretch between key frames show the same picture: decoded once.
        const std::optional<int64_t> key = decoder.keyFrameAt(ts);
        if (key && key == lastKey && !last.isNull()) {
            images.append(last);
            continue;
        }
        const AVFrame* frame = decoder.frameAt(ts);
        lastKey = frame ? key : std::nullopt;
        if (!frame)
            continue; // left out
        const int64_t shown = frame->best_effort_timestamp;
        if (shown == AV_NOPTS_VALUE || shown != lastShown || last.isNull()) {
            PixelBuffer buffer(size.width(), size.height());
            if (!converter.convert(frame, buffer))
                continue;
            last = buffer.toImage();
            if (!upright.isIdentity())
                last = last.transformed(upright);
            lastShown = shown;
        }
        images.append(last);
    }
    return images;
}

} // namespace tx
