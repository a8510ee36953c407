// Internal to the media layer: FFmpeg helpers shared by its .cpp files. Never include this from a
// public header; it pulls in the FFmpeg headers.
#pragma once

#include "platform/media/media_error.h"
#include "platform/media/media_time.h"
#include "platform/media/pixel_buffer.h"
#include "platform/media/sliced_scaler.h"

#include <QString>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/display.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace tx::ff {

QString errorString(int averror);

// Once per process: quiets FFmpeg's own logging to errors (encoders are chatty at their default
// level) and holds its processor flags to the run's level (startMediaAtCpuLevel). Called before the
// media layer first opens, scales or encodes anything.
void initialise();

struct FormatContextDeleter {
    void operator()(AVFormatContext* ctx) const;
};
using FormatContextPtr = std::unique_ptr<AVFormatContext, FormatContextDeleter>;

struct CodecContextDeleter {
    void operator()(AVCodecContext* ctx) const;
};
using CodecContextPtr = std::unique_ptr<AVCodecContext, CodecContextDeleter>;

struct FrameDeleter {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;

struct PacketDeleter {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
using PacketPtr = std::unique_ptr<AVPacket, PacketDeleter>;

inline FramePtr makeFrame()
{
    return FramePtr(av_frame_alloc());
}
inline PacketPtr makePacket()
{
    return PacketPtr(av_packet_alloc());
}

// What probing a file's streams found (their codec parameters and timing, the file's start and
// length), kept so that opening the same file again for decoding need not probe it again: probing a
// 4K picture stream decodes several of its pictures. Tied to the file's size and modification time.
struct ProbedFile {
    struct Stream {
        std::shared_ptr<AVCodecParameters> parameters;
        AVRational timeBase {0, 1};
        AVRational averageFrameRate {0, 1};
        AVRational realFrameRate {0, 1};
        AVRational sampleAspect {0, 1};
        int64_t startTime = AV_NOPTS_VALUE;
        int64_t duration = AV_NOPTS_VALUE;
        int64_t frames = 0;
    };
    QString path; // absolute
    qint64 bytes = -1;
    qint64 modifiedMs = 0;
    int64_t startTime = AV_NOPTS_VALUE; // of the file, AV_TIME_BASE
    int64_t duration = AV_NOPTS_VALUE;
    int64_t bitRate = 0;
    std::vector<Stream> streams;
};

// What openInput found for `ctx` (a probed context of the file at `path`); null when out of memory.
std::shared_ptr<const ProbedFile> keepProbe(const AVFormatContext* ctx, const QString& path);

// The probes of the files an export reads, found by openStream while the share lives (one per
// export run; shares may overlap). Not a cache: what it holds goes with it.
class ProbeShare {
public:
    explicit ProbeShare(std::vector<std::shared_ptr<const ProbedFile>> probes);
    ~ProbeShare();
    ProbeShare(const ProbeShare&) = delete;
    ProbeShare& operator=(const ProbeShare&) = delete;

    // A probe of the file at `path` some live share holds; null when none does.
    static std::shared_ptr<const ProbedFile> find(const QString& path);
    // Files opened from a shared probe rather than probed, in this process (for tests and benches).
    static std::size_t reused();

private:
    std::vector<std::shared_ptr<const ProbedFile>> probes_;
};

// Opens a media file for demuxing. Only a local regular file is accepted; the file is read through
// the "file" protocol alone and the demuxer may not open any further file or URL (playlists,
// references), so the file's contents cannot make us read anything else. Stream info is probed,
// unless `known` is given and still describes the file (same size, modification time, streams,
// codecs, picture sizes and codec headers): then its findings are taken over.
FormatContextPtr openInput(const QString& path, MediaError* error, const ProbedFile* known = nullptr);
// Whether openInput refuses a demuxer (by its AVInputFormat name): those that open the files a
// playlist or list names (HLS, DASH, concat, image sequences, …). Shared with the converter's check.
bool refusedDemuxer(const char* name);

// One stream of an opened file, the others discarded so the demuxer skips their packets.
struct InputStream {
    FormatContextPtr fmt;
    int index = -1;
    AVStream* stream = nullptr;
    double origin = 0; // seconds of the file's start time, subtracted from every timestamp
};

// Opens the file and picks track trackID (stream trackID - 1), which must be of the given type;
// `what` names the kind in the error ("audio", "video"). None on failure, with *error set. A probe
// a live ProbeShare holds for the file spares probing it again.
std::optional<InputStream> openStream(
    const QString& path, std::int32_t trackID, AVMediaType type, const char* what, MediaError* error);

// A decoder for one stream running `threads` threads of its own; 0 picks
// DecodingPool::threadsPerDecoder() for the stream's picture size. Never FFmpeg's automatic count, which
// would start one thread per core for every open decoder. A video decoder decodes into the shared
// picture pools (picture_pool.h).
CodecContextPtr openDecoder(const AVStream* stream, int threads, MediaError* error);

// Pulls the decoded frames of one stream: reads its packets, feeds the decoder and drains it at the
// end. A clean end of the file is told from a damaged one: a read error, or a stream that stops
// well before the end its container declares (a file cut short), fails after the frames decoded
// before the damage have been handed out. Undecodable packets are skipped; a long run of them
// fails. The contexts are borrowed and outlive the reader. One thread at a time.
class FrameReader {
public:
    enum class Status { frame, end, failed };

    FrameReader(AVFormatContext* fmt, AVCodecContext* codec, int streamIndex, QString fileName);

    // The next frame into `frame` (Status::frame); Status::failed with *error set.
    Status receive(AVFrame* frame, MediaError* error);
    // Call after seeking the demuxer (to `target` in stream ticks) and flushing the decoder. A
    // file that then ends before reaching the target is damaged as well.
    void reset(int64_t target = AV_NOPTS_VALUE);
    // Called with each packet of the stream just before the decoder gets it (a reader may set the
    // codec's skip_frame for that packet).
    void setBeforeSend(std::function<void(const AVPacket&)> f) { beforeSend_ = std::move(f); }

private:
    Status fail(const MediaError& e, MediaError* error);
    // The stream stopped before the end its container declares.
    bool endsEarly() const;

    AVFormatContext* fmt_;
    AVCodecContext* codec_;
    int streamIndex_;
    QString fileName_;
    PacketPtr pkt_ = makePacket();
    bool flushed_ = false;
    int badRun_ = 0; // packets or frames in a row that could not be decoded
    // How far the stream is known to reach: the latest packet end read, or the seek target, in
    // stream ticks.
    int64_t reachedEnd_ = AV_NOPTS_VALUE;
    std::optional<MediaError> damage_; // reported once the frames before it are drained
    std::function<void(const AVPacket&)> beforeSend_;
};

// Seconds of a timestamp in a stream's time base.
inline double toSeconds(int64_t ts, AVRational tb)
{
    return double(ts) * av_q2d(tb);
}

// Converts decoded video frames to BGRA with the frame's colour matrix and range (unspecified
// matrices: BT.709 from 720 lines up, BT.601 below), optionally scaling.
class BgraConverter {
public:
    BgraConverter() = default;
    BgraConverter(const BgraConverter&) = delete;
    BgraConverter& operator=(const BgraConverter&) = delete;

    // Writes the frame into dst, scaled to dst's size, in `bands` horizontal bands as
    // SlicedScaler::scale() (0: by size over the work pool; 1: on the calling thread). With
    // `throughYuv`, an 8-bit 4:2:0 picture of another size is scaled in YUV first and converted at
    // its new size, as a picture decoded at that size is (a third less work for a 4K picture drawn
    // at 1080p; its chroma then reads as a decoded picture's does, a sample to each 2 × 2 pixels,
    // which shows in pictures drawn small).
    bool convert(const AVFrame* frame, PixelBuffer& dst, int bands = 1, bool throughYuv = false);
    // The same into width × height pixels at `data`, `bytesPerRow` apart (a buffer's deferred
    // pixels, which are not read through the buffer while they are made). Pictures without alpha
    // come out opaque.
    bool convert(const AVFrame* frame, std::uint8_t* data, int bytesPerRow, int width, int height, int bands,
        bool throughYuv = false);

private:
    SlicedScaler scaler_;
    // The picture scaled in YUV, of the last size asked for, and its scaler.
    SlicedScaler resizer_;
    FramePtr resized_;
};

// The colour matrix a frame is read with.
int effectiveColorspace(AVColorSpace space, int height);

} // namespace tx::ff
