/*
 * Opens media files with FFmpeg and turns them into decoded frames and BGRA pictures. openStream
 * looks for a kept probe and hands it to openInput, which reuses it if it still fits the file and
 * otherwise probes afresh. openDecoder then builds a codec context for the chosen stream,
 * FrameReader moves packets from the demuxer to that decoder, and BgraConverter turns a frame into
 * pixels. The table of kept probes is shared by all threads behind one mutex, and ProbeShare
 * objects decide how long its entries live. Demuxer and codec contexts sit in owning pointers
 * whose deleters release things in a fixed order.
 */
#include "platform/media/ffmpeg_support.h"

#include "platform/media/decode_stats.h"
#include "platform/media/decoding_pool.h"
#include "platform/media/media_cpu_level.h"
#include "platform/media/picture_pool.h"

#include <QDateTime>
#include <QFileInfo>
#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

namespace tx::ff {

// av_strerror writes a generic text for a code it doesn't know, so its return value needs no
// check.
QString errorString(int averror)
{
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(averror, buf, sizeof buf);
    return QString::fromUtf8(buf);
}

// openInput calls this each time. Only the log level is limited to once; a non-empty TX_FFMPEG_LOG
// leaves FFmpeg's own level in place.
void initialise()
{
    startMediaAtCpuLevel();
    static std::once_flag once;
    std::call_once(once, [] {
        if (qEnvironmentVariableIsEmpty("TX_FFMPEG_LOG"))
            av_log_set_level(AV_LOG_ERROR);
    });
}

// The picture pointer must be read out of opaque first, because freeing the context destroys the
// field. It stays null for a context without pooled pictures.
void CodecContextDeleter::operator()(AVCodecContext* ctx) const
{
    // The context's frame threads are joined before what they took pictures from goes.
    void* pictures = usesPooledPictures(ctx) ? ctx->opaque : nullptr;
    avcodec_free_context(&ctx);
    releasePooledPictures(pictures);
}

void FormatContextDeleter::operator()(AVFormatContext* ctx) const
{
    // The flags are read next, so a null context has to leave here.
    if (!ctx)
        return;
    // With AVFMT_FLAG_CUSTOM_IO, avformat_close_input leaves pb open, so it is remembered here and
    // closed afterwards, once the demuxer can no longer read through it. Without the flag FFmpeg
    // closes pb itself, and closing it again would be a double free.
    AVIOContext* pb = (ctx->flags & AVFMT_FLAG_CUSTOM_IO) ? ctx->pb : nullptr;
    avformat_close_input(&ctx);
    if (pb)
        avio_closep(&pb);
}

namespace {

// Refuses every file a demuxer tries to open by itself (HLS segments, concat lists, movie
// references): a media file must not name other files or URLs for us to read.
int refuseNestedOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**)
{
    // The error makes the demuxer's own open fail, as if the system had denied access.
    return AVERROR(EPERM);
}

} // namespace

bool refusedDemuxer(const char* name)
{
    // Each entry must be the demuxer's whole registered name, since the comparison is exact: "mov"
    // would not match one registered as "mov,mp4,m4a,3gp,3g2,mj2".
    static const char* const kRefused[]
        = {"concat", "hls", "dash", "webm_dash_manifest", "imf", "image2", "tedcaptions"};
    for (const char* refused : kRefused)
        if (qstrcmp(name, refused) == 0)
            return true;
    return false;
}

namespace {

// Guards the table of probes only; the counter below is atomic and is raised without the lock.
std::mutex probeShareMutex;
std::atomic<std::size_t> probesReused {0};

// The probes of the live shares, by absolute path; guarded by probeShareMutex.
std::multimap<QString, std::shared_ptr<const ProbedFile>>& sharedProbes()
{
    // Allocated once and never deleted, so a ProbeShare destroyed during program exit still finds
    // its table. It is a multimap because several shares may hold a probe of the same path.
    static auto* probes = new std::multimap<QString, std::shared_ptr<const ProbedFile>>();
    return *probes;
}

bool sameHeaders(const AVCodecParameters& a, const AVCodecParameters& b)
{
    // The sizes are compared before the bytes, so memcmp never runs past the shorter block, and
    // empty extradata skips it because the pointers may be null. Details that probing may fill in,
    // such as the pixel format, are left out: the fresh context doesn't have them yet.
    return a.codec_type == b.codec_type && a.codec_id == b.codec_id && a.width == b.width
        && a.height == b.height && a.extradata_size == b.extradata_size
        && (a.extradata_size == 0
            || std::memcmp(a.extradata, b.extradata, std::size_t(a.extradata_size)) == 0);
}

// Whether `probed` describes the file just opened into `ctx` (its header read, its streams not yet
// probed): the same file, by size and time, with the same streams as the container declares them.
bool stillDescribes(const ProbedFile& probed, const QFileInfo& info, const AVFormatContext* ctx)
{
    // The stream count must match before the loop, which uses the context's index on the kept
    // streams.
    if (probed.path != info.absoluteFilePath() || probed.bytes != info.size()
        || probed.modifiedMs != info.lastModified().toMSecsSinceEpoch()
        || probed.streams.size() != std::size_t(ctx->nb_streams))
        return false;
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        const ProbedFile::Stream& s = probed.streams[i];
        const AVStream* st = ctx->streams[i];
        // Time bases must be equal because takeOver copies start and duration as raw ticks: 90000
        // ticks are 1 s at 1/90000 but 2 s at 1/45000.
        if (!s.parameters || av_cmp_q(s.timeBase, st->time_base) != 0
            || !sameHeaders(*s.parameters, *st->codecpar))
            return false;
    }
    return true;
}

// Takes over what probing found; false (nothing changed that matters) when out of memory.
bool takeOver(const ProbedFile& probed, AVFormatContext* ctx)
{
    // Relies on stillDescribes having matched stream count and time bases. After a false result
    // openInput carries on with ordinary probing.
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        const ProbedFile::Stream& s = probed.streams[i];
        AVStream* st = ctx->streams[i];
        // This is a deep copy, extradata included, so the context doesn't depend on how long the
        // kept probe lives.
        if (avcodec_parameters_copy(st->codecpar, s.parameters.get()) < 0)
            return false;
        st->avg_frame_rate = s.averageFrameRate;
        st->r_frame_rate = s.realFrameRate;
        st->sample_aspect_ratio = s.sampleAspect;
        st->start_time = s.startTime;
        st->duration = s.duration;
        st->nb_frames = s.frames;
    }
    ctx->start_time = probed.startTime;
    ctx->duration = probed.duration;
    ctx->bit_rate = probed.bitRate;
    return true;
}

} // namespace

// Call this with a context whose streams have been probed, since openInput skips probing on the
// strength of the result. Everything is copied, so the result may outlive ctx. Null means out of
// memory; ProbeShare drops such entries.
std::shared_ptr<const ProbedFile> keepProbe(const AVFormatContext* ctx, const QString& path)
{
    const QFileInfo info(path);
    auto probed = std::make_shared<ProbedFile>();
    probed->path = info.absoluteFilePath();
    probed->bytes = info.size();
    probed->modifiedMs = info.lastModified().toMSecsSinceEpoch();
    probed->startTime = ctx->start_time;
    probed->duration = ctx->duration;
    probed->bitRate = ctx->bit_rate;
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        const AVStream* st = ctx->streams[i];
        ProbedFile::Stream s;
        AVCodecParameters* par = avcodec_parameters_alloc();
        if (!par)
            return nullptr;
        // Ownership passes to s before the copy, so the early return below frees par as well.
        s.parameters.reset(par, [](AVCodecParameters* p) { avcodec_parameters_free(&p); });
        if (avcodec_parameters_copy(par, st->codecpar) < 0)
            return nullptr;
        s.timeBase = st->time_base;
        s.averageFrameRate = st->avg_frame_rate;
        s.realFrameRate = st->r_frame_rate;
        s.sampleAspect = st->sample_aspect_ratio;
        s.startTime = st->start_time;
        s.duration = st->duration;
        s.frames = st->nb_frames;
        probed->streams.push_back(std::move(s));
    }
    return probed;
}

ProbeShare::ProbeShare(std::vector<std::shared_ptr<const ProbedFile>> probes)
    : probes_(std::move(probes))
{
    // Nulls go first because the loop reads p->path, and so does the destructor.
    std::erase(probes_, nullptr);
    std::lock_guard lock(probeShareMutex);
    for (const auto& p : probes_)
        sharedProbes().emplace(p->path, p);
}

ProbeShare::~ProbeShare()
{
    std::lock_guard lock(probeShareMutex);
    auto& all = sharedProbes();
    for (const auto& p : probes_) {
        // Takes out one entry per probe held, matched by pointer and not by path. If two shares
        // hold the same probe the table has two entries, and the other share's entry must stay.
        auto [first, last] = all.equal_range(p->path);
        for (auto it = first; it != last; ++it)
            if (it->second == p) {
                // Erasing invalidates the iterator, so the loop has to stop here.
                all.erase(it);
                break;
            }
    }
}

std::shared_ptr<const ProbedFile> ProbeShare::find(const QString& path)
{
    // The path is made absolute in the same way as in keepProbe; otherwise a relative path would
    // miss its entry.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    std::lock_guard lock(probeShareMutex);
    const auto it = sharedProbes().find(absolute);
    // The returned pointer keeps the probe alive even if its share ends meanwhile. Whether it
    // still fits the file is not checked here; openInput does that.
    return it != sharedProbes().end() ? it->second : nullptr;
}

std::size_t ProbeShare::reused()
{
    // A running total for the whole process. Relaxed order is enough because no other data is
    // published through it.
    return probesReused.load(std::memory_order_relaxed);
}

// Works in stages: check the path, open the I/O, recognise the format, refuse unwanted demuxers,
// read the header, then reuse `known` or probe. Both `error` and `known` may be null. On failure
// the result is empty and whatever was opened has been closed.
FormatContextPtr openInput(const QString& path, MediaError* error, const ProbedFile* known)
{
    auto fail = [&](int code, const QString& msg) {
        if (error)
            *error = MediaError::make(code, msg);
        return FormatContextPtr();
    };
    initialise();
    const QFileInfo info(path);
    const QString name = info.fileName();
    if (!info.exists())
        return fail(MediaError::fileNotFound, QStringLiteral("The file %1 can't be found.").arg(name));
    if (!info.isFile())
        return fail(MediaError::unreadable, QStringLiteral("%1 isn't a regular file.").arg(name));
    if (!info.isReadable())
        return fail(MediaError::unreadable, QStringLiteral("%1 can't be read.").arg(name));

    // An explicit "file:" URL, so that a name containing a colon is never taken for a protocol.
    const QByteArray url = "file:" + info.absoluteFilePath().toUtf8();
    AVDictionary* ioOpts = nullptr;
    av_dict_set(&ioOpts, "protocol_whitelist", "file", 0);
    AVIOContext* pb = nullptr;
    int rc = avio_open2(&pb, url.constData(), AVIO_FLAG_READ, nullptr, &ioOpts);
    // avio_open2 leaves the options it didn't use in the dictionary, so it is freed on success and
    // failure alike.
    av_dict_free(&ioOpts);
    if (rc < 0)
        return fail(
            MediaError::unreadable, QStringLiteral("%1 can't be opened: %2.").arg(name, errorString(rc)));

    // Demuxers that open the files a playlist names through their own inner demuxer (which does
    // not go through our refusal below) are not media files for us.
    const AVInputFormat* probed = nullptr;
    // Recognises the format from the first bytes and rewinds pb, so the demuxer still starts at
    // the beginning. The same `probed` goes to avformat_open_input, which therefore can't settle
    // on a different demuxer than the one checked here.
    rc = av_probe_input_buffer2(pb, &probed, url.constData(), nullptr, 0, 0);
    if (rc < 0 || !probed) {
        avio_closep(&pb);
        return fail(
            MediaError::unreadable, QStringLiteral("%1 isn't a media file that can be read.").arg(name));
    }
    if (refusedDemuxer(probed->name)) {
        // No context owns pb yet, so each early return up to here closes it by hand.
        avio_closep(&pb);
        return fail(
            MediaError::unreadable, QStringLiteral("%1 isn't a media file that can be read.").arg(name));
    }

    AVFormatContext* ctx = avformat_alloc_context();
    ctx->pb = pb;
    // FormatContextDeleter looks at this flag to know that pb is ours to close.
    ctx->flags |= AVFMT_FLAG_CUSTOM_IO;
    // Has to be set before avformat_open_input, as a demuxer may try to open other files while it
    // reads the header.
    ctx->io_open = refuseNestedOpen;
    AVDictionary* opts = nullptr;
    av_dict_set(&opts, "protocol_whitelist", "file", 0);
    rc = avformat_open_input(&ctx, url.constData(), probed, &opts);
    av_dict_free(&opts);
    if (rc < 0) {
        // avformat_open_input frees the context on failure but not our I/O context.
        avio_closep(&pb);
        return fail(MediaError::unreadable,
            QStringLiteral("%1 isn't a media file that can be read (%2).").arg(name, errorString(rc)));
    }
    // From here the holder closes both the context and pb on every return.
    FormatContextPtr holder(ctx);
    // Only the header has been read at this point, which is what stillDescribes compares. If there
    // is no known probe, or the file has changed, the full probing below runs.
    if (known && stillDescribes(*known, info, ctx) && takeOver(*known, ctx)) {
        probesReused.fetch_add(1, std::memory_order_relaxed);
        return holder;
    }
    // Probing decodes a picture to learn its size: refuse oversized ones before they are allocated.
    std::vector<AVDictionary*> streamOpts(ctx->nb_streams, nullptr);
    for (auto& o : streamOpts)
        av_dict_set_int(&o, "max_pixels", MediaError::kMaxPixels, 0);
    rc = avformat_find_stream_info(ctx, streamOpts.data());
    // The call leaves unused options behind whatever its result. The loop runs over the vector
    // rather than nb_streams because probing can add streams.
    for (auto& o : streamOpts)
        av_dict_free(&o);
    if (rc < 0)
        return fail(MediaError::unreadable,
            QStringLiteral("%1 is damaged or unreadable (%2).").arg(name, errorString(rc)));
    return holder;
}

std::optional<InputStream> openStream(
    const QString& path, std::int32_t trackID, AVMediaType type, const char* what, MediaError* error)
{
    InputStream in;
    // Held in a local so that the probe outlives openInput even if its ProbeShare is destroyed on
    // another thread.
    const std::shared_ptr<const ProbedFile> probed = ProbeShare::find(path);
    in.fmt = openInput(path, error, probed.get());
    if (!in.fmt)
        return std::nullopt;
    // Track IDs count from 1 and FFmpeg's streams from 0: track 1 is stream 0, and track 0 becomes
    // -1 and is refused below.
    const int index = trackID - 1;
    if (index < 0 || index >= int(in.fmt->nb_streams)
        || in.fmt->streams[index]->codecpar->codec_type != type) {
        if (error)
            *error = MediaError::make(MediaError::invalidArgument,
                QStringLiteral("The file has no such %1 track.").arg(QLatin1String(what)));
        return std::nullopt;
    }
    in.index = index;
    in.stream = in.fmt->streams[index];
    // Lets the demuxer skip the data of the other streams instead of handing out packets nobody
    // decodes.
    for (unsigned i = 0; i < in.fmt->nb_streams; ++i)
        if (int(i) != index)
            in.fmt->streams[i]->discard = AVDISCARD_ALL;
    // The container's start is in microseconds: 1400000 gives an origin of 1.4 s. A file that
    // states no start counts from 0.
    in.origin = in.fmt->start_time != AV_NOPTS_VALUE ? double(in.fmt->start_time) / AV_TIME_BASE : 0.0;
    return in;
}

CodecContextPtr openDecoder(const AVStream* stream, int threads, MediaError* error)
{
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec) {
        if (error)
            *error = MediaError::make(MediaError::noDecoder,
                QStringLiteral("The %1 format isn't supported.")
                    .arg(QString::fromUtf8(avcodec_get_name(stream->codecpar->codec_id))));
        return {};
    }
    CodecContextPtr ctx(avcodec_alloc_context3(codec));
    if (avcodec_parameters_to_context(ctx.get(), stream->codecpar) < 0) {
        if (error)
            *error = MediaError::make(MediaError::noDecoder, QStringLiteral("The stream can't be decoded."));
        return {};
    }
    // Tells the decoder the unit of the packet timestamps it will be sent.
    ctx->pkt_timebase = stream->time_base;
    // The limit given to probing belonged to another decoder, and a reused probe had none, so it
    // is set again here.
    ctx->max_pixels = MediaError::kMaxPixels;
    // Zero or a negative count means choosing by picture area. The width is widened first so that
    // the product is computed in 64 bits.
    ctx->thread_count = threads > 0
        ? threads
        : DecodingPool::threadsPerDecoder(std::int64_t(stream->codecpar->width) * stream->codecpar->height);
    if (codec->capabilities & AV_CODEC_CAP_FRAME_THREADS)
        ctx->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    // Done before the decoder opens and can ask for picture buffers. If opening fails,
    // CodecContextDeleter cleans up on the return.
    usePooledPictures(ctx.get());
    const int rc = avcodec_open2(ctx.get(), codec, nullptr);
    if (rc < 0) {
        if (error)
            *error = MediaError::make(MediaError::noDecoder,
                QStringLiteral("The decoder can't be opened (%1).").arg(errorString(rc)));
        return {};
    }
    return ctx;
}

namespace {
// Undecodable packets or frames in a row before a stream counts as damaged beyond use.
constexpr int kMaxBadRun = 200;
// A stream that stops this much before its declared end was cut short, seconds. Larger than the
// priming and edit-list trims by which a sound stream legitimately falls short.
constexpr double kTruncationTolerance = 0.25;
} // namespace

FrameReader::FrameReader(AVFormatContext* fmt, AVCodecContext* codec, int streamIndex, QString fileName)
    : fmt_(fmt)
    , codec_(codec)
    , streamIndex_(streamIndex)
    , fileName_(std::move(fileName))
{
}

// Neither seeks nor flushes the codec; it only clears the reader's own state. `target` is in the
// stream's time base. Starting reachedEnd_ there keeps a jump close to the end from looking like a
// cut file when no more packets follow.
void FrameReader::reset(int64_t target)
{
    flushed_ = false;
    badRun_ = 0;
    reachedEnd_ = target;
    damage_.reset();
}

FrameReader::Status FrameReader::fail(const MediaError& e, MediaError* error)
{
    if (error)
        *error = e;
    return Status::failed;
}

// Compares the furthest packet end with the end the file declares, preferring the stream's own
// duration to the container's.
bool FrameReader::endsEarly() const
{
    if (reachedEnd_ == AV_NOPTS_VALUE)
        return false; // nothing read from the start of the file: no evidence either way
    const AVStream* st = fmt_->streams[streamIndex_];
    double declaredEnd = 0;
    if (st->duration > 0 && st->duration != AV_NOPTS_VALUE) {
        const int64_t start = st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;
        declaredEnd = toSeconds(start + st->duration, st->time_base);
    } else if (fmt_->nb_streams == 1 && fmt_->duration > 0
        && fmt_->duration_estimation_method != AVFMT_DURATION_FROM_BITRATE) {
        // Only a lone stream may be held to the container's length: in a file of several streams
        // one may well end before the others.
        const int64_t start = fmt_->start_time != AV_NOPTS_VALUE ? fmt_->start_time : 0;
        // Container times are in microseconds. A length estimated from the bit rate was excluded
        // above, as it is a guess and not something the file declares.
        declaredEnd = double(start + fmt_->duration) / AV_TIME_BASE;
    } else {
        return false;
    }
    // With a declared end of 10 s, a stream that reached 9.8 s passes and one that reached 9.7 s
    // counts as cut short, the limit being 9.75 s.
    return toSeconds(reachedEnd_, st->time_base) < declaredEnd - kTruncationTolerance;
}

// Asks the decoder for a frame first and reads a packet only when it needs more input, so one call
// may read many packets or none. A read error or early end is kept in damage_ until the decoder is
// drained, so the frames before it still come out.
FrameReader::Status FrameReader::receive(AVFrame* frame, MediaError* error)
{
    for (;;) {
        int rc = avcodec_receive_frame(codec_, frame);
        if (rc == 0) {
            // Any good frame ends the run. Refused packets and failed frames share the counter,
            // and the 201st failure in a row is the one that gives up.
            badRun_ = 0;
            return Status::frame;
        }
        // After the flush no more input will come, so EAGAIN must count as the end too, or the
        // loop would go back to reading.
        if (rc == AVERROR_EOF || (rc == AVERROR(EAGAIN) && flushed_)) {
            // damage_ stays set until reset, so later calls report the failure again instead of a
            // normal end.
            if (damage_)
                return fail(*damage_, error);
            return Status::end;
        }
        if (rc != AVERROR(EAGAIN)) {
            // One frame could not be decoded (frame-threaded decoders report here): skip it.
            if (++badRun_ > kMaxBadRun)
                return fail(MediaError::make(MediaError::decodeFailed,
                                QStringLiteral("%1 is damaged and can't be decoded (%2).")
                                    .arg(fileName_, errorString(rc))),
                    error);
            continue;
        }
        rc = av_read_frame(fmt_, pkt_.get());
        if (rc < 0) {
            if (rc != AVERROR_EOF)
                damage_ = MediaError::make(MediaError::decodeFailed,
                    QStringLiteral("%1 can't be read to its end (%2).").arg(fileName_, errorString(rc)));
            else if (endsEarly())
                damage_ = MediaError::make(MediaError::decodeFailed,
                    QStringLiteral("%1 is damaged: the file ends before its media does.").arg(fileName_));
            // Drain what the decoder holds; the damage is reported after those frames.
            avcodec_send_packet(codec_, nullptr);
            flushed_ = true;
            continue;
        }
        if (pkt_->stream_index == streamIndex_) {
            if (pkt_->pts != AV_NOPTS_VALUE) {
                // Keeps the maximum because packets come in decoding order: times 0, 3, 1, 2 of
                // length 1 reach 4, although the last packet ends at 3.
                const int64_t end = pkt_->pts + std::max<int64_t>(pkt_->duration, 0);
                if (reachedEnd_ == AV_NOPTS_VALUE || end > reachedEnd_)
                    reachedEnd_ = end;
            }
            // Runs after reachedEnd_ is updated, so the check for a cut file uses the times as the
            // demuxer gave them.
            if (beforeSend_)
                beforeSend_(*pkt_);
            // The decoder has just asked for input, so under FFmpeg's send and receive rules it
            // can take a packet now.
            rc = avcodec_send_packet(codec_, pkt_.get());
            // A damaged packet is skipped; a long run of them means the stream is unusable.
            if (rc < 0 && rc != AVERROR(EAGAIN) && ++badRun_ > kMaxBadRun) {
                av_packet_unref(pkt_.get());
                return fail(MediaError::make(MediaError::decodeFailed,
                                QStringLiteral("%1 is damaged and can't be decoded (%2).")
                                    .arg(fileName_, errorString(rc))),
                    error);
            }
        }
        // Every packet read holds a reference, including those of other streams, and must be
        // released before the next read.
        av_packet_unref(pkt_.get());
    }
}

int effectiveColorspace(AVColorSpace space, int height)
{
    switch (space) {
    case AVCOL_SPC_BT709:
        return SWS_CS_ITU709;
    case AVCOL_SPC_BT470BG:
    case AVCOL_SPC_SMPTE170M:
        return SWS_CS_ITU601;
    case AVCOL_SPC_FCC:
        return SWS_CS_FCC;
    case AVCOL_SPC_SMPTE240M:
        return SWS_CS_SMPTE240M;
    case AVCOL_SPC_BT2020_NCL:
    case AVCOL_SPC_BT2020_CL:
        return SWS_CS_BT2020;
    default:
        // Untagged video goes by height: 720 lines and up is read as BT.709, 576 lines as BT.601.
        // Tags not listed above end here too.
        return height >= 720 ? SWS_CS_ITU709 : SWS_CS_ITU601;
    }
}

bool BgraConverter::convert(const AVFrame* frame, PixelBuffer& dst, int bands, bool throughYuv)
{
    if (!convert(frame, dst.data(), dst.bytesPerRow(), dst.width(), dst.height(), bands, throughYuv))
        return false;
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(AVPixelFormat(frame->format));
    // Set only after a successful conversion. An unknown pixel format is not marked opaque.
    dst.setOpaque(desc && !(desc->flags & AV_PIX_FMT_FLAG_ALPHA));
    return true;
}

bool BgraConverter::convert(const AVFrame* frame, std::uint8_t* data, int bytesPerRow, int width, int height,
    int bands, bool throughYuv)
{
    DecodeStats::countBgraConversion();
    const auto fmt = AVPixelFormat(frame->format);
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(fmt);
    const bool isRgb = desc && (desc->flags & AV_PIX_FMT_FLAG_RGB);
    // JPEG-style pixel formats are full range by definition.
    const bool fullRange = frame->color_range == AVCOL_RANGE_JPEG || fmt == AV_PIX_FMT_YUVJ420P
        || fmt == AV_PIX_FMT_YUVJ422P || fmt == AV_PIX_FMT_YUVJ444P || isRgb;
    SlicedScaler::Setup setup;
    // Read as its stream says, whatever size it is converted at.
    setup.srcMatrix = effectiveColorspace(frame->colorspace, frame->height);
    setup.srcFullRange = fullRange ? 1 : 0;
    if (throughYuv && (fmt == AV_PIX_FMT_YUV420P || fmt == AV_PIX_FMT_YUVJ420P)
        && (frame->width != width || frame->height != height)) {
        // The intermediate picture is kept between calls and reallocated only when format or size
        // changes. After a failed allocation it is dropped, so the next call starts afresh.
        if (!resized_ || resized_->format != fmt || resized_->width != width || resized_->height != height) {
            resized_ = makeFrame();
            if (!resized_)
                return false;
            resized_->format = fmt;
            resized_->width = width;
            resized_->height = height;
            if (av_frame_get_buffer(resized_.get(), 0) < 0) {
                resized_.reset();
                return false;
            }
        }
        SlicedScaler::Setup resize;
        resize.srcWidth = frame->width;
        resize.srcHeight = frame->height;
        resize.srcFormat = resize.dstFormat = fmt;
        resize.dstWidth = width;
        resize.dstHeight = height;
        resize.flags = SWS_BICUBIC;
        // Matrix and range are the same on both sides, so this step changes only the size; colour
        // is converted once, in the step below.
        resize.srcMatrix = resize.dstMatrix = setup.srcMatrix;
        resize.srcFullRange = resize.dstFullRange = setup.srcFullRange;
        if (!resizer_.scale(resize, *frame, resized_->data, resized_->linesize, bands))
            return false;
        // The matrix was chosen from the original frame and must not be worked out again here:
        // untagged 1080-line video shrunk to 360 lines would switch from BT.709 to BT.601.
        frame = resized_.get();
    }
    setup.srcWidth = frame->width;
    setup.srcHeight = frame->height;
    setup.srcFormat = frame->format;
    setup.dstWidth = width;
    setup.dstHeight = height;
    setup.dstFormat = AV_PIX_FMT_BGRA;
    // Bicubic matches the ffmpeg program's default, so a frame converted here equals the one it
    // extracts.
    setup.flags = SWS_BICUBIC;
    setup.dstMatrix = SWS_CS_DEFAULT;
    setup.dstFullRange = 1;
    // BGRA is a single packed plane, but swscale takes arrays of four, so the rest are empty.
    uint8_t* dstData[4] = {data, nullptr, nullptr, nullptr};
    const int dstStride[4] = {bytesPerRow, 0, 0, 0};
    // Pictures without alpha come out opaque; formats with alpha keep theirs, premultiplied.
    const bool hasAlpha = desc && (desc->flags & AV_PIX_FMT_FLAG_ALPHA);
    // Handles `count` rows from `first` and touches no others, so bands can be done separately.
    auto premultiply = [&](int first, int count) {
        for (int y = first; y < first + count; ++y) {
            uint8_t* p = data + std::ptrdiff_t(y) * bytesPerRow;
            for (int x = 0; x < width; ++x, p += 4) {
                const unsigned a = p[3];
                if (a != 255) {
                    // Adding 127 rounds to the nearest value: 201 at alpha 128 gives 25855 / 255 =
                    // 101, where plain division would give 100. Alpha 255 would change nothing,
                    // hence the test above.
                    p[0] = uint8_t((p[0] * a + 127) / 255);
                    p[1] = uint8_t((p[1] * a + 127) / 255);
                    p[2] = uint8_t((p[2] * a + 127) / 255);
                }
            }
        }
    };
    // An empty function spares pictures without alpha the extra pass over their rows.
    return scaler_.scale(setup, *frame, dstData, dstStride, bands,
        hasAlpha ? std::function<void(int, int)>(premultiply) : std::function<void(int, int)>());
}

} // namespace tx::ff
