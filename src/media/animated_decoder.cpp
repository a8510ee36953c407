/*
 * Picks one of three decoding routes from a file's first bytes, not its extension, and either
 * counts the pictures or pushes them to a sink. Counting and reading choose the route the same
 * way, and each call opens the file anew, so nothing is shared between calls. Counting does not
 * decode, so it can include damaged pictures that reading leaves out.
 */
#include "media/animated_decoder.h"

#include "platform/media/ffmpeg_support.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <webp/demux.h>

namespace tx {

namespace {

// The value other also covers files that cannot be read; these go on to FFmpeg, where a failed
// open gives 0 or false.
enum class Container { webp, tiff, other };

Container sniff(const QString& path)
{
    QFile f(path);
    if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly))
        return Container::other;
    const QByteArray head = f.read(12);
    // Bytes 4 to 7 hold the RIFF size, which varies by file, so only the text on either side is
    // compared.
    if (head.size() >= 12 && head.startsWith("RIFF") && head.mid(8, 4) == "WEBP")
        return Container::webp;
    // The explicit length of 4 keeps the zero byte in the signature. As a plain literal "MM\0*"
    // would end at the zero and match any file starting with "MM".
    if (head.startsWith(QByteArray("II*\0", 4)) || head.startsWith(QByteArray("MM\0*", 4)))
        return Container::tiff;
    return Container::other;
}

// ---- WebP: the whole file in memory, as libwebp's demuxer wants it.

struct WebpFile {
    // Owns the buffer that data points into, so it must stay alive and unchanged while a demuxer
    // or decoder uses data.
    QByteArray bytes;
    WebPData data {};
};

std::optional<WebpFile> readWebp(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    WebpFile file;
    file.bytes = f.readAll();
    file.data.bytes = reinterpret_cast<const uint8_t*>(file.bytes.constData());
    file.data.size = std::size_t(file.bytes.size());
    return file;
}

struct AnimDecoderDeleter {
    void operator()(WebPAnimDecoder* d) const { WebPAnimDecoderDelete(d); }
};

int countWebp(const QString& path)
{
    const auto file = readWebp(path);
    if (!file)
        return 0;
    WebPDemuxer* demux = WebPDemux(&file->data);
    if (!demux)
        return 0;
    // Read from the container's headers; the demuxer must still exist here, so it is deleted only
    // afterwards.
    const int n = int(WebPDemuxGetI(demux, WEBP_FF_FRAME_COUNT));
    WebPDemuxDelete(demux);
    return n;
}

bool readWebpFrames(const QString& path, int atMost, const AnimatedDecoder::Sink& sink)
{
    const auto file = readWebp(path);
    if (!file)
        return false;
    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options))
        return false;
    options.color_mode = MODE_bgrA; // premultiplied, the byte order of ARGB32 on little-endian
    options.use_threads = 0;
    // Declared after file and so destroyed before it, since the decoder reads from those bytes
    // throughout.
    std::unique_ptr<WebPAnimDecoder, AnimDecoderDeleter> dec(WebPAnimDecoderNew(&file->data, &options));
    WebPAnimInfo info;
    if (!dec || !WebPAnimDecoderGetInfo(dec.get(), &info))
        return false;
    int previousEnd = 0; // milliseconds
    for (int i = 0; i < atMost && WebPAnimDecoderHasMoreFrames(dec.get()); ++i) {
        uint8_t* pixels = nullptr;
        int end = 0; // the frame's end, milliseconds from the start
        if (!WebPAnimDecoderGetNext(dec.get(), &pixels, &end))
            break; // the rest of the file is damaged
        // The pixels belong to the decoder, which reuses them for the next frame; copy() gives the
        // sink an image it may keep.
        const QImage frame = QImage(pixels, int(info.canvas_width), int(info.canvas_height),
            int(info.canvas_width) * 4, QImage::Format_ARGB32_Premultiplied)
                                 .copy();
        // The decoder reports end times, not lengths: ends of 100 and 250 ms give delays of 0.1
        // and 0.15 s.
        const double delay = (end - previousEnd) / 1000.0;
        previousEnd = end;
        if (!sink(frame, delay))
            break;
    }
    // True even if damage or the sink stopped the loop early; false is kept for files that could
    // not be opened.
    return true;
}

// ---- TIFF pages through Qt; a TIFF states no delays.

int countTiff(const QString& path)
{
    QImageReader reader(path, "tiff");
    // Qt may report 0 or a negative count for a readable file, which still holds one picture.
    return reader.canRead() ? std::max(1, reader.imageCount()) : 0;
}

bool readTiffPages(const QString& path, int atMost, const AnimatedDecoder::Sink& sink)
{
    QImageReader reader(path, "tiff");
    if (!reader.canRead())
        return false;
    // The limit applies to pages tried, so a damaged page uses up one of the atMost places.
    const int pages = std::min(atMost, std::max(1, reader.imageCount()));
    for (int i = 0; i < pages; ++i) {
        if (!reader.jumpToImage(i))
            continue;
        const QImage page = reader.read();
        if (page.isNull())
            continue; // a damaged page is left out
        if (!sink(page.convertToFormat(QImage::Format_ARGB32_Premultiplied), std::nullopt))
            break;
    }
    return true;
}

// ---- GIF and APNG through FFmpeg, which composes each frame onto the ones before it.

struct FfmpegPicture {
    ff::FormatContextPtr fmt;
    // Stays -1 until a video stream is found; openFfmpeg returns no picture with it still
    // negative.
    int index = -1;
};

std::optional<FfmpegPicture> openFfmpeg(const QString& path)
{
    FfmpegPicture p;
    p.fmt = ff::openInput(path, nullptr);
    if (!p.fmt)
        return std::nullopt;
    // The first video stream is kept and the others are marked for discard, so the demuxer can
    // skip their packets.
    for (unsigned i = 0; i < p.fmt->nb_streams; ++i) {
        if (p.index < 0 && p.fmt->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO)
            p.index = int(i);
        else
            p.fmt->streams[i]->discard = AVDISCARD_ALL;
    }
    if (p.index < 0)
        return std::nullopt;
    return p;
}

int countFfmpeg(const QString& path, int atMost)
{
    auto p = openFfmpeg(path);
    if (!p)
        return 0;
    // Counts packets: each is one picture of these formats, and none needs decoding.
    ff::PacketPtr pkt = ff::makePacket();
    int n = 0;
    // Stops at atMost, so asking for 2 reads no further than the second picture. A read error ends
    // the count just as the end of the file does.
    while (n < atMost && av_read_frame(p->fmt.get(), pkt.get()) >= 0) {
        // The comparison adds 1 for a packet of the chosen stream and 0 for any other.
        n += pkt->stream_index == p->index;
        av_packet_unref(pkt.get());
    }
    return n;
}

bool readFfmpegFrames(const QString& path, int atMost, const AnimatedDecoder::Sink& sink)
{
    auto p = openFfmpeg(path);
    if (!p)
        return false;
    const AVStream* st = p->fmt->streams[p->index];
    ff::CodecContextPtr codec = ff::openDecoder(st, 1, nullptr);
    if (!codec)
        return false;
    // Works on the raw fmt and codec pointers, so both owners are declared earlier and outlive it.
    ff::FrameReader reader(p->fmt.get(), codec.get(), p->index, QFileInfo(path).fileName());
    ff::FramePtr frame = ff::makeFrame();
    ff::BgraConverter converter;
    // Counts frames received, so one that fails to convert still uses up a place.
    for (int i = 0; i < atMost; ++i) {
        if (reader.receive(frame.get(), nullptr) != ff::FrameReader::Status::frame)
            break; // the end, or damage after the frames read so far
        PixelBuffer buffer(frame->width, frame->height);
        std::optional<double> delay;
#if LIBAVUTIL_VERSION_MAJOR >= 58
        const int64_t ticks = frame->duration;
#else
        const int64_t ticks = frame->pkt_duration;
#endif
        // Zero ticks mean no stated duration, and delay stays empty. With a time base of 1/100, 10
        // ticks give 0.1 s.
        if (ticks > 0)
            delay = ff::toSeconds(ticks, st->time_base);
        const bool converted = converter.convert(frame.get(), buffer);
        // Released after the conversion has read its pixels, but before the check below, so a
        // failed frame is released too.
        av_frame_unref(frame.get());
        if (!converted)
            continue;
        if (!sink(buffer.toImage(), delay))
            break;
    }
    return true;
}

} // namespace

int AnimatedDecoder::count(const QString& path, int atMost)
{
    switch (sniff(path)) {
    case Container::webp:
        // The WebP and TIFF counters go through the whole file, so the cap is applied here;
        // countFfmpeg applies it itself.
        return std::min(atMost, countWebp(path));
    case Container::tiff:
        return std::min(atMost, countTiff(path));
    case Container::other:
        break;
    }
    return countFfmpeg(path, atMost);
}

bool AnimatedDecoder::read(const QString& path, int atMost, const Sink& sink)
{
    switch (sniff(path)) {
    case Container::webp:
        return readWebpFrames(path, atMost, sink);
    case Container::tiff:
        return readTiffPages(path, atMost, sink);
    case Container::other:
        break;
    }
    return readFfmpegFrames(path, atMost, sink);
}

} // namespace tx
