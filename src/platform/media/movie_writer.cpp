#include "platform/media/movie_writer.h"

#include "platform/image/work_pool.h"
#include "platform/media/ffmpeg_support.h"
#include "platform/media/media_cpu_level.h"
#include "platform/media/picture_sizes.h"
#include "platform/media/sliced_scaler.h"
#include "platform/media/yuv_conversion.h"
#include "platform/media/yuv_frame_edits.h"

#include <QFile>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

namespace tx {

namespace {

const char* encoderName(MovieWriter::VideoCodec c)
{
    switch (c) {
    case MovieWriter::VideoCodec::h264:
        return "libx264";
    case MovieWriter::VideoCodec::hevc:
        return "libx265";
    case MovieWriter::VideoCodec::prores422:
    case MovieWriter::VideoCodec::prores4444:
        return "prores_ks";
    }
    return "";
}

const char* encoderName(MovieWriter::AudioCodec c)
{
    return c == MovieWriter::AudioCodec::aac ? "aac" : "pcm_s16le";
}

MediaError writeError(const QString& what, int rc)
{
    return MediaError::make(
        MediaError::writeFailed, QStringLiteral("%1 (%2).").arg(what, ff::errorString(rc)));
}

// A picture's range as the BGRA conversion reads it: JPEG-style formats are full range by
// definition, anything untagged is limited.
bool fullRange(const AVFrame* f)
{
    const auto fmt = AVPixelFormat(f->format);
    return f->color_range == AVCOL_RANGE_JPEG || fmt == AV_PIX_FMT_YUVJ420P || fmt == AV_PIX_FMT_YUVJ422P
        || fmt == AV_PIX_FMT_YUVJ444P || fmt == AV_PIX_FMT_YUVJ440P || fmt == AV_PIX_FMT_YUVJ411P;
}

} // namespace

// Named, not file-local: MovieWriter::Impl holds one, and a member of a class with external linkage
// must not have a type with internal linkage.
namespace movie_writer_detail {

// The stream's colour tags: the asked ones where they name a matrix our BGRA conversion writes,
// else the standard of the frame size.
struct ColourTags {
    AVColorSpace space;
    AVColorPrimaries primaries;
    AVColorTransferCharacteristic transfer;
    int swsMatrix; // SWS_CS_ITU709 or SWS_CS_ITU601
};

} // namespace movie_writer_detail

namespace {

movie_writer_detail::ColourTags colourTags(const MovieWriter::VideoSettings& v, QSize size)
{
    const bool hd = size.height() >= 720;
    movie_writer_detail::ColourTags t {hd ? AVCOL_SPC_BT709 : AVCOL_SPC_SMPTE170M,
        hd ? AVCOL_PRI_BT709 : AVCOL_PRI_SMPTE170M, hd ? AVCOL_TRC_BT709 : AVCOL_TRC_SMPTE170M,
        hd ? SWS_CS_ITU709 : SWS_CS_ITU601};
    if (v.colourMatrix < 0)
        return t;
    const auto space = AVColorSpace(v.colourMatrix);
    switch (space) {
    case AVCOL_SPC_BT709:
        t = {space, AVCOL_PRI_BT709, AVCOL_TRC_BT709, SWS_CS_ITU709};
        break;
    case AVCOL_SPC_BT470BG:
    case AVCOL_SPC_SMPTE170M:
        t = {space, space == AVCOL_SPC_BT470BG ? AVCOL_PRI_BT470BG : AVCOL_PRI_SMPTE170M, AVCOL_TRC_SMPTE170M,
            SWS_CS_ITU601};
        break;
    default:
        return t;
    }
    if (v.colourPrimaries > 0 && v.colourPrimaries != AVCOL_PRI_UNSPECIFIED)
        t.primaries = AVColorPrimaries(v.colourPrimaries);
    if (v.colourTransfer > 0 && v.colourTransfer != AVCOL_TRC_UNSPECIFIED)
        t.transfer = AVColorTransferCharacteristic(v.colourTransfer);
    return t;
}

} // namespace

struct MovieWriter::Impl {
    QString path;
    ff::FormatContextPtr fmt; // output; closed by hand in finish()
    ff::CodecContextPtr venc, aenc;
    AVStream* vst = nullptr;
    AVStream* ast = nullptr;
    std::optional<VideoSettings> vs;
    std::optional<AudioSettings> as;
    QSize encSize;
    AVPixelFormat encFormat = AV_PIX_FMT_YUV420P;
    YuvMatrix matrix = YuvMatrix::bt709;
    movie_writer_detail::ColourTags colour {};
    // Frames encoded from their decoder's YUV picture: the picture itself, or its conversion by
    // `yuvSws` (made for one source format and range) into `vframe`.
    ff::FramePtr yuvFrame = ff::makeFrame();
    SwsContext* yuvSws = nullptr;
    int yuvSwsFormat = -1;
    bool yuvSwsFull = false;
    QSize yuvSwsSize;
    std::int64_t fromYuv = 0;
    std::int64_t drawn = 0; // frames drawn in the encoder's planes
    // The pictures of a composed frame in the encoder's format and size, where they are not
    // already: each converted by a scaler of its own into a frame of its own.
    struct Converted {
        ff::SlicedScaler scaler;
        ff::FramePtr frame = ff::makeFrame();
    };
    Converted composed[2];
    ff::FramePtr vframe = ff::makeFrame();
    // The planes of `vframe`: an encoder that encodes on threads of its own (ProRes) still holds
    // the frames it was given, so each frame written takes planes from these pools, which get
    // them back as the encoder lets go, rather than new ones.
    std::array<AVBufferPool*, 4> framePlanes {};
    std::array<int, 4> frameStrides {};
    ff::FramePtr aframe = ff::makeFrame();
    ff::PacketPtr pkt = ff::makePacket();
    std::vector<std::vector<float>> audioFifo;
    std::int64_t audioPts = 0;
    bool headerWritten = false;
    bool ioOpen = false;
    std::unique_ptr<PixelBuffer> padded;
    std::unique_ptr<PixelBuffer> straight;

    ~Impl()
    {
        for (AVBufferPool*& p : framePlanes)
            av_buffer_pool_uninit(&p);
        sws_freeContext(yuvSws);
        if (fmt) {
            if (ioOpen)
                avio_closep(&fmt->pb);
            avformat_free_context(fmt.release());
        }
    }

    // Steps of create(): each opens its encoder and adds its stream to `fmt`; the error, if any.
    std::optional<MediaError> openVideo(const VideoSettings& video);
    std::optional<MediaError> openAudio(const AudioSettings& audio);

    bool drain(AVCodecContext* enc, AVStream* st, MediaError* error)
    {
        for (;;) {
            int rc = avcodec_receive_packet(enc, pkt.get());
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
                return true;
            if (rc < 0) {
                if (error)
                    *error = writeError(QStringLiteral("Encoding failed"), rc);
                return false;
            }
            av_packet_rescale_ts(pkt.get(), enc->time_base, st->time_base);
            pkt->stream_index = st->index;
            rc = av_interleaved_write_frame(fmt.get(), pkt.get());
            if (rc < 0) {
                if (error)
                    *error = writeError(QStringLiteral("The movie couldn't be written"), rc);
                return false;
            }
        }
    }

    // Whether a decoded picture can be encoded from its own samples: it has the stream's matrix,
    // as the BGRA conversion would read it (so an untagged picture is treated alike on both ways).
    // A picture of another size is scaled to the encoded size in YUV, as the decoder would have
    // scaled it for the compositor.
    bool keepsYuv(const AVFrame* f) const
    {
        return ff::effectiveColorspace(f->colorspace, f->height) == colour.swsMatrix;
    }

    // Pools for the encoder's input frames of the encoded size and format.
    bool makeFramePools()
    {
        const int w = encSize.width(), h = encSize.height();
        if (av_image_fill_linesizes(frameStrides.data(), encFormat, FFALIGN(w, 64)) < 0)
            return false;
        const ptrdiff_t strides[4] = {frameStrides[0], frameStrides[1], frameStrides[2], frameStrides[3]};
        size_t sizes[4] = {};
        if (av_image_fill_plane_sizes(sizes, encFormat, h, strides) < 0)
            return false;
        for (std::size_t i = 0; i < 4; ++i)
            if (sizes[i] > 0) {
                // Converters may read a little past a plane's end, as past a decoder's.
                framePlanes[i] = av_buffer_pool_init(sizes[i] + 64, av_buffer_alloc);
                if (!framePlanes[i])
                    return false;
            }
        return true;
    }

    // `vframe` with planes no encoder holds any more, to be written whole; false when out of memory.
    bool freshFrame()
    {
        AVFrame* f = vframe.get();
        if (av_frame_is_writable(f))
            return true;
        av_frame_unref(f);
        f->format = encFormat;
        f->width = encSize.width();
        f->height = encSize.height();
        for (std::size_t i = 0; i < 4 && framePlanes[i]; ++i) {
            f->buf[i] = av_buffer_pool_get(framePlanes[i]);
            if (!f->buf[i]) {
                av_frame_unref(f);
                return false;
            }
            f->data[i] = f->buf[i]->data;
            f->linesize[i] = frameStrides[i];
        }
        f->extended_data = f->data;
        return true;
    }

    // The frame to encode for a decoded picture; null when it cannot be converted.
    AVFrame* fromPicture(const AVFrame* src)
    {
        const bool full = fullRange(src);
        AVFrame* out = yuvFrame.get();
        av_frame_unref(out);
        const bool sameSize = src->width == encSize.width() && src->height == encSize.height();
        if (src->format == encFormat && !full && sameSize) {
            if (av_frame_ref(out, src) < 0)
                return nullptr;
            // Only the samples go on: the decoder's frame type and side data would steer the
            // encoder (a forced key frame, stray metadata).
            out->pict_type = AV_PICTURE_TYPE_NONE;
            out->key_frame = 0;
            out->interlaced_frame = 0;
            out->top_field_first = 0;
            out->repeat_pict = 0;
            out->sample_aspect_ratio = AVRational {1, 1};
            while (out->nb_side_data > 0)
                av_frame_remove_side_data(out, out->side_data[0]->type);
            av_dict_free(&out->metadata);
            av_buffer_unref(&out->opaque_ref);
        } else {
            if (!yuvSws || yuvSwsFormat != src->format || yuvSwsFull != full
                || yuvSwsSize != QSize(src->width, src->height)) {
                sws_freeContext(yuvSws);
                // A picture scaled to the frame (a 4K source in a 1080p movie) takes plain bicubic:
                // exact rounding makes the scaling markedly slower there, and the filter's own
                // smoothing hides what it changes. One kept at its size keeps the exact rounding.
                const int flags = sameSize ? SWS_BICUBIC | SWS_ACCURATE_RND : SWS_BICUBIC;
                yuvSws = sws_getContext(src->width, src->height, AVPixelFormat(src->format), encSize.width(),
                    encSize.height(), encFormat, flags, nullptr, nullptr, nullptr);
                if (!yuvSws)
                    return nullptr;
                const int* coefs = sws_getCoefficients(colour.swsMatrix);
                sws_setColorspaceDetails(yuvSws, coefs, full ? 1 : 0, coefs, 0, 0, 1 << 16, 1 << 16);
                yuvSwsFormat = src->format;
                yuvSwsFull = full;
                yuvSwsSize = QSize(src->width, src->height);
            }
            if (!freshFrame())
                return nullptr;
            if (sws_scale(yuvSws, src->data, src->linesize, 0, src->height, vframe->data, vframe->linesize)
                <= 0)
                return nullptr;
            out = vframe.get();
        }
        return out;
    }

    // `src` in the encoder's format and range at `size`: itself when it is so already, else
    // converted (and scaled) in YUV space as fromPicture converts it. Null when it cannot be.
    const AVFrame* inEncoderFormat(const AVFrame* src, QSize size, Converted& c)
    {
        const bool full = fullRange(src);
        if (src->format == encFormat && !full && src->width == size.width() && src->height == size.height())
            return src;
        AVFrame* f = c.frame.get();
        if (f->format != encFormat || f->width != size.width() || f->height != size.height()) {
            av_frame_unref(f);
            f->format = encFormat;
            f->width = size.width();
            f->height = size.height();
            if (av_frame_get_buffer(f, 0) < 0)
                return nullptr;
        }
        const ff::SlicedScaler::Setup setup {src->width, src->height, src->format, size.width(),
            size.height(), encFormat, SWS_BICUBIC | SWS_ACCURATE_RND, colour.swsMatrix, full ? 1 : 0,
            colour.swsMatrix, 0};
        return c.scaler.scale(setup, *src, f->data, f->linesize, 0) ? f : nullptr;
    }

    // The matrix a picture is read in as the BGRA conversion reads it, when it is one the writer
    // can change to the stream's in YUV (BT.601 or BT.709); else -1.
    static int ownMatrix(const AVFrame* f)
    {
        const int m = ff::effectiveColorspace(f->colorspace, f->height);
        return m == SWS_CS_ITU709 || m == SWS_CS_ITU601 ? m : -1;
    }

    // Whether a composition's pictures can be encoded from their own samples (see keepsYuv; an
    // inset may also be in the other matrix of the two), and an inset's corners fall on whole
    // chroma samples.
    bool keepsYuv(const YuvComposition& c) const
    {
        if (!c.base || !keepsYuv(c.base->frame()))
            return false;
        if (c.target)
            return keepsYuv(c.target->frame());
        const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(encFormat);
        const int sx = (1 << desc->log2_chroma_w) - 1, sy = (1 << desc->log2_chroma_h) - 1;
        const QRect& r = c.insetRect;
        return c.inset && ownMatrix(c.inset->frame()) >= 0 && !r.isEmpty()
            && QRect(QPoint(0, 0), encSize).contains(r) && ((r.x() | r.width()) & sx) == 0
            && ((r.y() | r.height()) & sy) == 0;
    }

    // The frame to encode for a composition of decoded pictures; null when one cannot be
    // converted.
    AVFrame* fromComposition(const YuvComposition& c)
    {
        const AVFrame* base = inEncoderFormat(c.base->frame(), encSize, composed[0]);
        if (!base || !freshFrame())
            return nullptr;
        if (c.target) {
            const AVFrame* target = inEncoderFormat(c.target->frame(), encSize, composed[1]);
            if (!target)
                return nullptr;
            mixPlanes(*base, *target, c.weight, *vframe);
            return vframe.get();
        }
        const QRect& r = c.insetRect;
        const AVFrame* inset = inEncoderFormat(c.inset->frame(), r.size(), composed[1]);
        if (!inset)
            return nullptr;
        const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(encFormat);
        const int bytes = desc->comp[0].depth > 8 ? 2 : 1;
        for (int k = 0; k < av_pix_fmt_count_planes(encFormat); ++k) {
            const bool chroma = k == 1 || k == 2;
            const int sx = chroma ? desc->log2_chroma_w : 0, sy = chroma ? desc->log2_chroma_h : 0;
            av_image_copy_plane(vframe->data[k], vframe->linesize[k], base->data[k], base->linesize[k],
                AV_CEIL_RSHIFT(encSize.width(), sx) * bytes, AV_CEIL_RSHIFT(encSize.height(), sy));
            av_image_copy_plane(vframe->data[k] + std::ptrdiff_t(r.y() >> sy) * vframe->linesize[k]
                    + std::ptrdiff_t(r.x() >> sx) * bytes,
                vframe->linesize[k], inset->data[k], inset->linesize[k], (r.width() >> sx) * bytes,
                r.height() >> sy);
        }
        if (const int m = ownMatrix(c.inset->frame()); m != colour.swsMatrix)
            changeMatrix(*vframe, r, m, colour.swsMatrix);
        return vframe.get();
    }

    bool sendVideoFrame(AVFrame* frame, std::int64_t pts, MediaError* error)
    {
        frame->pts = pts;
        frame->colorspace = colour.space;
        frame->color_primaries = colour.primaries;
        frame->color_trc = colour.transfer;
        frame->color_range = AVCOL_RANGE_MPEG;
        const int rc = avcodec_send_frame(venc.get(), frame);
        if (frame == yuvFrame.get())
            av_frame_unref(frame); // the decoder's samples go back once the encoder has its own
        if (rc < 0) {
            if (error)
                *error = writeError(QStringLiteral("Video encoding failed"), rc);
            return false;
        }
        return drain(venc.get(), vst, error);
    }

    bool sendAudioFrame(int n, MediaError* error)
    {
        av_frame_unref(aframe.get());
        aframe->nb_samples = n;
        aframe->format = aenc->sample_fmt;
        av_channel_layout_copy(&aframe->ch_layout, &aenc->ch_layout);
        aframe->sample_rate = aenc->sample_rate;
        if (av_frame_get_buffer(aframe.get(), 0) < 0)
            return false;
        const int ch = aenc->ch_layout.nb_channels;
        if (aenc->sample_fmt == AV_SAMPLE_FMT_FLTP) {
            for (int c = 0; c < ch; ++c)
                std::memcpy(aframe->data[c], audioFifo[c].data(), std::size_t(n) * sizeof(float));
        } else { // interleaved s16
            auto* out = reinterpret_cast<int16_t*>(aframe->data[0]);
            for (int i = 0; i < n; ++i)
                for (int c = 0; c < ch; ++c) {
                    const float v = std::clamp(audioFifo[c][std::size_t(i)], -1.0f, 1.0f);
                    out[i * ch + c] = int16_t(std::lrint(v * 32767.0f));
                }
        }
        for (auto& f : audioFifo)
            f.erase(f.begin(), f.begin() + n);
        aframe->pts = audioPts;
        audioPts += n;
        const int rc = avcodec_send_frame(aenc.get(), aframe.get());
        if (rc < 0) {
            if (error)
                *error = writeError(QStringLiteral("Audio encoding failed"), rc);
            return false;
        }
        return drain(aenc.get(), ast, error);
    }
};

MovieWriter::MovieWriter()
    : d(std::make_unique<Impl>())
{
}

MovieWriter::~MovieWriter() = default;

bool MovieWriter::hasEncoder(VideoCodec codec)
{
    return avcodec_find_encoder_by_name(encoderName(codec));
}
bool MovieWriter::hasEncoder(AudioCodec codec)
{
    return avcodec_find_encoder_by_name(encoderName(codec));
}

QSize MovieWriter::encodedSize() const
{
    return d->encSize;
}

namespace {

// The encoder's pixel format for the codec, and the size it encodes: 4:2:0 needs even sides, 4:2:2
// an even width.
std::pair<AVPixelFormat, QSize> encodedLayout(MovieWriter::VideoCodec codec, QSize size)
{
    switch (codec) {
    case MovieWriter::VideoCodec::h264:
    case MovieWriter::VideoCodec::hevc:
        return {AV_PIX_FMT_YUV420P, QSize((size.width() + 1) & ~1, (size.height() + 1) & ~1)};
    case MovieWriter::VideoCodec::prores422:
        size.setWidth((size.width() + 1) & ~1);
        return {AV_PIX_FMT_YUV422P10LE, size};
    case MovieWriter::VideoCodec::prores4444:
        return {AV_PIX_FMT_YUVA444P10LE, size};
    }
    return {AV_PIX_FMT_YUV420P, size};
}

// Pictures above 4K (more pixels than 4096×2304): x264 holds some twenty of its own pictures with
// its defaults (its frame threads, a look-ahead of ten, a buffer between them), each nearly 200 MB
// at 8K, over 3 GB in all. For those it threads over slices of one picture and looks three ahead,
// about ten pictures whatever the cores; smaller pictures keep the encoder's own choices.
constexpr const char* kLargeX264Params = "sliced-threads=1:sync-lookahead=0:rc-lookahead=3";

// The encoder's private options: x264/x265 speed and quality, ProRes profile; the caller frees them.
AVDictionary* encoderOptions(const MovieWriter::VideoSettings& video)
{
    AVDictionary* opts = nullptr;
    switch (video.codec) {
    case MovieWriter::VideoCodec::h264:
    case MovieWriter::VideoCodec::hevc: {
        av_dict_set(&opts, "preset", video.preset.toUtf8().constData(), 0);
        av_dict_set(&opts, "crf", QByteArray::number(video.crf).constData(), 0);
        // The encoders' own vector code at the run's level, as FFmpeg's (startMediaAtCpuLevel).
        const CpuLevel level = cpuLevel(), processor = processorCpuLevel();
        QByteArrayList params;
        if (video.codec == MovieWriter::VideoCodec::h264) {
            if (std::int64_t(video.size.width()) * video.size.height() > kAbove4KPixels)
                params << kLargeX264Params;
            if (const std::string names = x264AsmAt(level, processor); !names.empty())
                params << QByteArray("asm=") + names.c_str();
            if (!params.isEmpty())
                av_dict_set(&opts, "x264-params", params.join(':').constData(), 0);
        } else {
            params << "log-level=error";
            if (const std::string names = x265AsmAt(level, processor); !names.empty())
                params << QByteArray("asm=") + names.c_str();
            av_dict_set(&opts, "x265-params", params.join(':').constData(), 0);
        }
        break;
    }
    case MovieWriter::VideoCodec::prores422:
        av_dict_set(&opts, "profile", "standard", 0);
        av_dict_set(&opts, "vendor", "apl0", 0);
        break;
    case MovieWriter::VideoCodec::prores4444:
        av_dict_set(&opts, "profile", "4444", 0);
        av_dict_set(&opts, "alpha_bits", "16", 0);
        av_dict_set(&opts, "vendor", "apl0", 0);
        break;
    }
    return opts;
}

MediaError missingEncoder(const char* name)
{
    return MediaError::make(
        MediaError::encoderMissing, QStringLiteral("The %1 encoder isn't available.").arg(name));
}

} // namespace

std::optional<MediaError> MovieWriter::Impl::openVideo(const VideoSettings& video)
{
    const AVCodec* codec = avcodec_find_encoder_by_name(encoderName(video.codec));
    if (!codec)
        return missingEncoder(encoderName(video.codec));
    QSize size;
    std::tie(encFormat, size) = encodedLayout(video.codec, video.size.expandedTo(QSize(1, 1)));
    encSize = size;
    venc.reset(avcodec_alloc_context3(codec));
    AVCodecContext* c = venc.get();
    c->width = size.width();
    c->height = size.height();
    c->pix_fmt = encFormat;
    c->time_base = AVRational {1, video.timeScale};
    const MediaTime fdur = video.frameDuration.isValid() && video.frameDuration.value > 0
        ? video.frameDuration
        : MediaTime(1, 30);
    c->framerate = AVRational {fdur.timescale, int(fdur.value)};
    c->sample_aspect_ratio = AVRational {1, 1};
    colour = colourTags(video, size);
    c->colorspace = colour.space;
    c->color_primaries = colour.primaries;
    c->color_trc = colour.transfer;
    c->color_range = AVCOL_RANGE_MPEG;
    if (fmt->oformat->flags & AVFMT_GLOBALHEADER)
        c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    c->thread_count = 0; // the encoder picks its threads for the cores, as the ffmpeg program does
    AVDictionary* opts = encoderOptions(video);
    const int rc = avcodec_open2(c, codec, &opts);
    av_dict_free(&opts);
    if (rc < 0)
        return MediaError::make(MediaError::encoderMissing,
            QStringLiteral("The video encoder can't be opened (%1).").arg(ff::errorString(rc)));
    vst = avformat_new_stream(fmt.get(), nullptr);
    avcodec_parameters_from_context(vst->codecpar, c);
    vst->time_base = c->time_base;
    vst->avg_frame_rate = c->framerate;
    if (video.codec == VideoCodec::hevc)
        vst->codecpar->codec_tag = MKTAG('h', 'v', 'c', '1');
    const bool hd = colour.swsMatrix == SWS_CS_ITU709;
    matrix = hd ? YuvMatrix::bt709 : YuvMatrix::bt601;
    if (!makeFramePools())
        return MediaError::make(MediaError::writeFailed, QStringLiteral("Out of memory."));
    return std::nullopt;
}

std::optional<MediaError> MovieWriter::Impl::openAudio(const AudioSettings& audio)
{
    const AVCodec* codec = avcodec_find_encoder_by_name(encoderName(audio.codec));
    if (!codec)
        return missingEncoder(encoderName(audio.codec));
    aenc.reset(avcodec_alloc_context3(codec));
    AVCodecContext* c = aenc.get();
    c->sample_rate = audio.sampleRate;
    av_channel_layout_default(&c->ch_layout, audio.channels);
    c->sample_fmt = audio.codec == AudioCodec::aac ? AV_SAMPLE_FMT_FLTP : AV_SAMPLE_FMT_S16;
    c->time_base = AVRational {1, audio.sampleRate};
    if (audio.codec == AudioCodec::aac)
        c->bit_rate = audio.bitRate;
    if (fmt->oformat->flags & AVFMT_GLOBALHEADER)
        c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    const int rc = avcodec_open2(c, codec, nullptr);
    if (rc < 0)
        return MediaError::make(MediaError::encoderMissing,
            QStringLiteral("The audio encoder can't be opened (%1).").arg(ff::errorString(rc)));
    ast = avformat_new_stream(fmt.get(), nullptr);
    avcodec_parameters_from_context(ast->codecpar, c);
    ast->time_base = c->time_base;
    audioFifo.assign(std::size_t(audio.channels), {});
    return std::nullopt;
}

std::unique_ptr<MovieWriter> MovieWriter::create(const QString& path, Container container,
    const std::optional<VideoSettings>& video, const std::optional<AudioSettings>& audio, MediaError* error)
{
    ff::initialise();
    std::unique_ptr<MovieWriter> w(new MovieWriter());
    Impl& d = *w->d;
    d.path = path;
    d.vs = video;
    d.as = audio;
    auto fail = [&](MediaError e) {
        if (error)
            *error = e;
        return std::unique_ptr<MovieWriter>();
    };
    const char* muxer = container == Container::mp4 ? "mp4" : container == Container::mov ? "mov" : "ipod";
    AVFormatContext* octx = nullptr;
    const QByteArray file = path.toUtf8();
    int rc = avformat_alloc_output_context2(&octx, nullptr, muxer, file.constData());
    if (rc < 0 || !octx)
        return fail(writeError(QStringLiteral("The movie couldn't be created"), rc));
    d.fmt.reset(octx);
    if (video)
        if (auto e = d.openVideo(*video))
            return fail(*e);
    if (audio)
        if (auto e = d.openAudio(*audio))
            return fail(*e);

    rc = avio_open(&d.fmt->pb, file.constData(), AVIO_FLAG_WRITE);
    if (rc < 0)
        return fail(writeError(QStringLiteral("The file %1 can't be written").arg(path), rc));
    d.ioOpen = true;
    rc = avformat_write_header(d.fmt.get(), nullptr);
    if (rc < 0) {
        w->abort();
        return fail(writeError(QStringLiteral("The movie couldn't be started"), rc));
    }
    d.headerWritten = true;
    return w;
}

std::optional<YuvMatrix> MovieWriter::drawnPlanes() const
{
    if (!d->venc || d->encFormat != AV_PIX_FMT_YUV420P)
        return std::nullopt;
    return d->matrix;
}

bool MovieWriter::writeVideo(const PixelBuffer& frame, std::int64_t pts, MediaError* error)
{
    if (!d->venc)
        return false;
    // Drawn in the encoder's own planes: encoded as it is.
    if (const std::shared_ptr<const YuvPicture>& drawn = frame.drawnYuv(); drawn && frame.size() == d->encSize
        && drawn->frame()->format == d->encFormat && !fullRange(drawn->frame())
        && d->keepsYuv(drawn->frame())) {
        AVFrame* picture = d->fromPicture(drawn->frame());
        if (!picture) {
            if (error)
                *error = MediaError::make(
                    MediaError::writeFailed, QStringLiteral("A frame couldn't be written."));
            return false;
        }
        ++d->drawn;
        return d->sendVideoFrame(picture, pts, error);
    }
    if (const std::shared_ptr<const YuvComposition>& composition = frame.yuvComposition();
        composition && frame.size() == d->encSize && d->keepsYuv(*composition)) {
        AVFrame* picture = d->fromComposition(*composition);
        if (!picture) {
            if (error)
                *error = MediaError::make(
                    MediaError::writeFailed, QStringLiteral("A frame couldn't be converted."));
            return false;
        }
        ++d->fromYuv;
        return d->sendVideoFrame(picture, pts, error);
    }
    if (const std::shared_ptr<const YuvPicture>& yuv = frame.yuvSource();
        yuv && frame.size() == d->encSize && d->keepsYuv(yuv->frame())) {
        AVFrame* picture = d->fromPicture(yuv->frame());
        if (!picture) {
            if (error)
                *error = MediaError::make(
                    MediaError::writeFailed, QStringLiteral("A frame couldn't be converted."));
            return false;
        }
        ++d->fromYuv;
        return d->sendVideoFrame(picture, pts, error);
    }
    const PixelBuffer* src = &frame;
    // Pad (repeat the last column and row) up to the encoded size.
    if (frame.size() != d->encSize) {
        if (!d->padded)
            d->padded = std::make_unique<PixelBuffer>(d->encSize.width(), d->encSize.height());
        PixelBuffer& p = *d->padded;
        const int w = std::min(frame.width(), p.width());
        const int h = std::min(frame.height(), p.height());
        for (int y = 0; y < p.height(); ++y) {
            const uint8_t* s = frame.row(std::min(y, h - 1));
            uint8_t* o = p.row(y);
            std::memcpy(o, s, std::size_t(w) * 4);
            for (int x = w; x < p.width(); ++x)
                std::memcpy(o + x * 4, s + (w - 1) * 4, 4);
        }
        src = &p;
    }
    // ProRes 4444 stores straight alpha; our pictures are premultiplied.
    if (d->encFormat == AV_PIX_FMT_YUVA444P10LE) {
        if (!d->straight)
            d->straight = std::make_unique<PixelBuffer>(d->encSize.width(), d->encSize.height());
        PixelBuffer& s = *d->straight;
        for (int y = 0; y < s.height(); ++y) {
            const uint8_t* in = src->row(y);
            uint8_t* out = s.row(y);
            for (int x = 0; x < s.width(); ++x, in += 4, out += 4) {
                const unsigned a = in[3];
                if (a == 255 || a == 0) {
                    std::memcpy(out, in, 4);
                } else {
                    for (int k = 0; k < 3; ++k)
                        out[k] = uint8_t(std::min(255u, (in[k] * 255u + a / 2) / a));
                    out[3] = uint8_t(a);
                }
            }
        }
        src = &s;
    }
    if (!d->freshFrame()) {
        if (error)
            *error = writeError(QStringLiteral("Video conversion failed"), AVERROR(ENOMEM));
        return false;
    }
    const YuvLayout layout = d->encFormat == AV_PIX_FMT_YUV420P ? YuvLayout::yuv420
        : d->encFormat == AV_PIX_FMT_YUV422P10LE                ? YuvLayout::yuv422p10
                                                                : YuvLayout::yuva444p10;
    if (!bgraToYuv(*src, layout, d->matrix, d->vframe->data, d->vframe->linesize)) {
        if (error)
            *error = writeError(QStringLiteral("Video conversion failed"), AVERROR(ENOMEM));
        return false;
    }
    return d->sendVideoFrame(d->vframe.get(), pts, error);
}

std::int64_t MovieWriter::framesFromYuv() const
{
    return d->fromYuv;
}

std::int64_t MovieWriter::framesDrawnInYuv() const
{
    return d->drawn;
}

bool MovieWriter::writeAudio(const float* const* channels, int frames, MediaError* error)
{
    if (!d->aenc)
        return false;
    for (std::size_t c = 0; c < d->audioFifo.size(); ++c)
        d->audioFifo[c].insert(d->audioFifo[c].end(), channels[c], channels[c] + frames);
    const int frameSize = d->aenc->frame_size > 0 ? d->aenc->frame_size : 1024;
    while (int(d->audioFifo[0].size()) >= frameSize)
        if (!d->sendAudioFrame(frameSize, error))
            return false;
    return true;
}

bool MovieWriter::finish(MediaError* error)
{
    if (!d->headerWritten)
        return false;
    if (d->aenc) {
        const int rest = int(d->audioFifo[0].size());
        if (rest > 0) {
            // AAC takes whole frames only: the last one is padded with silence.
            const bool small = d->aenc->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME;
            const int frameSize = d->aenc->frame_size > 0 && !small ? d->aenc->frame_size : rest;
            if (frameSize > rest)
                for (auto& f : d->audioFifo)
                    f.resize(std::size_t(frameSize), 0.0f);
            if (!d->sendAudioFrame(frameSize, error))
                return false;
        }
        avcodec_send_frame(d->aenc.get(), nullptr);
        if (!d->drain(d->aenc.get(), d->ast, error))
            return false;
    }
    if (d->venc) {
        avcodec_send_frame(d->venc.get(), nullptr);
        if (!d->drain(d->venc.get(), d->vst, error))
            return false;
    }
    const int rc = av_write_trailer(d->fmt.get());
    avio_closep(&d->fmt->pb);
    d->ioOpen = false;
    d->headerWritten = false;
    if (rc < 0) {
        if (error)
            *error = writeError(QStringLiteral("The movie couldn't be finished"), rc);
        QFile::remove(d->path);
        return false;
    }
    return true;
}

void MovieWriter::abort()
{
    if (d->ioOpen) {
        avio_closep(&d->fmt->pb);
        d->ioOpen = false;
    }
    d->headerWritten = false;
    QFile::remove(d->path);
}

} // namespace tx
