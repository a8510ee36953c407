#include "platform/media/export_session.h"

#include "platform/image/float_buffer_pool.h"
#include "platform/media/asset.h"
#include "platform/media/audio_mix_renderer.h"
#include "platform/media/default_video_composition.h"
#include "platform/media/ffmpeg_support.h"
#include "platform/media/movie_writer.h"
#include "platform/media/picture_sizes.h"
#include "platform/media/video_composition_renderer.h"
#include "platform/media/video_compositor.h"
#include "platform/sys/frame_rule.h"
#include "platform/sys/processors.h"

#include <QFile>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace tx {

namespace {

constexpr int kAudioChunk = 1024;

struct PresetInfo {
    bool video;
    MovieWriter::VideoCodec videoCodec;
    MovieWriter::AudioCodec audioCodec;
};

PresetInfo info(ExportSession::Preset p)
{
    using P = ExportSession::Preset;
    using V = MovieWriter::VideoCodec;
    using A = MovieWriter::AudioCodec;
    switch (p) {
    case P::highestQuality:
        return {true, V::h264, A::aac};
    case P::hevcHighestQuality:
        return {true, V::hevc, A::aac};
    case P::appleProRes422LPCM:
        return {true, V::prores422, A::pcm16};
    case P::appleProRes4444LPCM:
        return {true, V::prores4444, A::pcm16};
    case P::appleM4A:
        return {false, V::h264, A::aac};
    }
    return {};
}

MediaError cancelledError()
{
    return MediaError::make(0, QStringLiteral("Cancelled"));
}

// Composed frames by index, between the compositor's completions and the export thread.
struct ComposedFrames {
    std::mutex mutex;
    std::condition_variable changed;
    std::map<int64_t, VideoCompositionRenderer::Result> results;
    int64_t consumed = 0; // frames taken by the writer; the feeder keeps a few requests ahead
    bool stopFeeding = false;
};

// Frames requested ahead of the writer, at most this many in flight: one per usable processor up
// to four, fewer of frames larger than HD (two from about 1440p up, one above 4K), since each
// frame in flight holds its source frames and its picture (133 MB of BGRA each at 8K) and its
// render's working values (a blur evaluates its input a band of rows at a time, but a narrow
// blur's result is 16 bytes a pixel of the frame). Two keep the compositor's lanes drawing while
// the frame before is written; more only help where more processors draw and encode beside them.
constexpr int kInFlight = 4;
constexpr std::int64_t kInFlightPixels = std::int64_t(kInFlight) * 1920 * 1088;

int framesInFlight(QSize size)
{
    const std::int64_t pixels = std::max<std::int64_t>(std::int64_t(size.width()) * size.height(), 1);
    // Above 4K one: the writer still encodes a frame while the next composes, and a second frame
    // composing beside them would hold another few hundred MB for no speed.
    if (pixels > kAbove4KPixels)
        return 1;
    const std::int64_t wanted = std::min<std::int64_t>(usableProcessors(), kInFlightPixels / pixels);
    return int(std::clamp<std::int64_t>(wanted, 2, kInFlight));
}

// Source frames decoded ahead on each track: as many as the frames in flight, so that a request
// finds its source frames ready while the ones before it compose; one fewer for frames larger than
// HD, where the frame being composed already holds its own and one more ready is enough to keep
// the lanes drawing (a decoded 8K frame with its BGRA conversion is over 180 MB).
int framesDecodedAhead(QSize size, int inFlight)
{
    const std::int64_t pixels = std::int64_t(size.width()) * size.height();
    return pixels > std::int64_t(1920) * 1088 ? std::max(1, inFlight - 1) : inFlight;
}

// What one run writes, worked out before the file is opened: the range, the streams and their
// settings.
struct ExportPlan {
    MediaTime start;
    double startS = 0; // the range's start and length, seconds
    double length = 0;
    bool hasVideo = false;
    bool hasAudio = false;
    VideoComposition vc;
    std::optional<MovieWriter::VideoSettings> videoSettings;
    std::optional<MovieWriter::AudioSettings> audioSettings;
    int64_t frameCount = 0;
    double fd = 0; // frame duration, seconds
    // Frames requested ahead of the writer (framesInFlight). Render buffers unused for twice as
    // many frames are given back (FloatBufferPool::frameDone): more than the frames in flight, so
    // that what every frame uses is never among them.
    int inFlight = kInFlight;
    // Source frames decoded ahead on each track (framesDecodedAhead): more would only hold decoded
    // pictures (a 1080p frame with its BGRA conversion is 11 MB) that the encoder, taking one frame
    // at a time, cannot use sooner.
    int decodeAhead = kInFlight;
    MovieWriter::Container container = MovieWriter::Container::mov;
};

// The range's sound, mixed offline in chunks of kAudioChunk frames.
struct AudioFeed {
    std::unique_ptr<AudioMixRenderer> mixer;
    std::vector<float> buffers[2];
    int64_t done = 0; // samples written, from the range start
    int64_t total = 0;
    double startS = 0;
};

// The feeder thread: requests every frame of the plan in order, keeping kInFlight ahead of the
// writer, until all are asked for or the writer stops the feeding.
void requestFrames(
    VideoCompositionRenderer& r, const ExportPlan& plan, const std::shared_ptr<ComposedFrames>& queue)
{
    const VideoComposition& vc = plan.vc;
    for (int64_t i = 0; i < plan.frameCount; ++i) {
        {
            std::unique_lock lock(queue->mutex);
            queue->changed.wait(
                lock, [&] { return queue->stopFeeding || i - queue->consumed < plan.inFlight; });
            if (queue->stopFeeding)
                return;
        }
        const MediaTime t = plan.start + MediaTime(int64_t(std::llround(i * plan.fd * 600000.0)), 600000);
        const MediaTime ft
            = vc.frameDuration.value == 1 ? plan.start + MediaTime(i, vc.frameDuration.timescale) : t;
        r.requestFrame(ft, [queue, i](MediaTime, VideoCompositionRenderer::Result res) {
            std::lock_guard lock(queue->mutex);
            queue->results[i] = std::move(res);
            queue->changed.notify_all();
        });
    }
}

// Waits for frame i, takes it from the queue and lets the feeder request one more.
VideoCompositionRenderer::Result takeFrame(ComposedFrames& queue, int64_t i)
{
    std::unique_lock lock(queue.mutex);
    queue.changed.wait(lock, [&] { return queue.results.count(i) > 0; });
    VideoCompositionRenderer::Result res = std::move(queue.results[i]);
    queue.results.erase(i);
    queue.consumed = i + 1;
    queue.changed.notify_all();
    return res;
}

// The colour tags of the movie from its sources: those the tagged ones agree on, where they agree
// on a matrix the encoders' conversion writes (BT.709 or BT.601); else the size's standard (-1).
// Untagged sources have no say: they are read, and written, with the size's standard.
void chooseColour(const Composition& composition, const std::optional<std::vector<std::int32_t>>& trackIDs,
    MovieWriter::VideoSettings& v)
{
    std::set<std::pair<QString, std::int32_t>> seen;
    std::set<int> matrices, primaries, transfers;
    for (const CompositionTrack* track : composition.tracks(MediaType::video)) {
        if (trackIDs && std::find(trackIDs->begin(), trackIDs->end(), track->trackID()) == trackIDs->end())
            continue;
        for (const CompositionTrack::Segment& segment : track->segments()) {
            if (segment.isEmpty() || !seen.insert({segment.asset->path(), segment.sourceTrackID}).second)
                continue;
            // The tags as loading the asset found them: the file is not opened again for them.
            const std::optional<AssetTrack> source = segment.asset->track(segment.sourceTrackID);
            if (!source || source->mediaType != MediaType::video)
                continue; // the decoder reports it
            if (source->colourMatrix != AVCOL_SPC_UNSPECIFIED && source->colourMatrix != AVCOL_SPC_RESERVED)
                matrices.insert(source->colourMatrix);
            if (source->colourPrimaries != AVCOL_PRI_UNSPECIFIED
                && source->colourPrimaries != AVCOL_PRI_RESERVED)
                primaries.insert(source->colourPrimaries);
            if (source->colourTransfer != AVCOL_TRC_UNSPECIFIED
                && source->colourTransfer != AVCOL_TRC_RESERVED)
                transfers.insert(source->colourTransfer);
        }
    }
    // BT.470 BG and SMPTE 170M tag the same matrix.
    const bool bt601 = !matrices.empty() && std::all_of(matrices.begin(), matrices.end(), [](int m) {
        return m == AVCOL_SPC_BT470BG || m == AVCOL_SPC_SMPTE170M;
    });
    if (matrices != std::set<int> {AVCOL_SPC_BT709} && !bt601)
        return;
    v.colourMatrix = matrices.size() == 1 ? *matrices.begin() : AVCOL_SPC_SMPTE170M;
    if (primaries.size() == 1)
        v.colourPrimaries = *primaries.begin();
    if (transfers.size() == 1)
        v.colourTransfer = *transfers.begin();
}

} // namespace

struct ExportSession::Impl {
    std::shared_ptr<const Composition> composition;
    Preset preset = Preset::highestQuality;
    QString outputPath;
    std::optional<FileType> fileType;
    std::optional<VideoComposition> videoComposition;
    std::optional<AudioMix> audioMix;
    std::optional<TimeRange> timeRange;
    TimePitchAlgorithm algorithm = TimePitchAlgorithm::spectral;
    QString encoderSpeed = QStringLiteral("medium");
    int crf = 18;
    QSize maximumSourceSize;
    std::optional<std::vector<std::int32_t>> colourTracks;
    std::vector<std::int32_t> undrawnTracks;

    std::atomic<double> progress {0.0};
    std::atomic<std::int64_t> keptInYuv {0};
    std::atomic<bool> cancelRequested {false};
    mutable std::mutex mutex;
    std::condition_variable finished;
    Status status = Status::unknown;
    std::optional<MediaError> error;
    bool started = false; // exportAsynchronously was called
    bool done = false;
    std::thread worker;
    std::shared_ptr<VideoCompositionRenderer> renderer; // while exporting, for cancel

    void setStatus(Status s, std::optional<MediaError> e = std::nullopt)
    {
        std::lock_guard lock(mutex);
        status = s;
        error = std::move(e);
    }

    // Returns the error, or none on success; cancellation gives cancelledError().
    std::optional<MediaError> run();

    // The steps of run(), on the export thread. The range and streams the settings ask for, or
    // why they cannot be written.
    std::optional<MediaError> plan(ExportPlan& out) const;
    // Composes and writes every frame, the sound up to each frame's end after it; the failure.
    std::optional<MediaError> writeVideo(
        const ExportPlan& plan, MovieWriter& writer, AudioFeed* audio, MediaError& err);
    // Writes frame i (as composed into `res`) and the sound up to its end; the failure.
    std::optional<MediaError> writeFrame(const ExportPlan& plan, MovieWriter& writer, AudioFeed* audio,
        std::int64_t i, VideoCompositionRenderer::Result res, MediaError& err);
    // Mixes and writes the sound up to `untilSample` (from the range start); false on a cancel or
    // a write error (in err).
    bool writeAudioUntil(
        AudioFeed& audio, MovieWriter& writer, int64_t untilSample, bool reportProgress, MediaError& err);
    // Drops the unfinished file; the error to report (a cancel wins over the error that ended it).
    std::optional<MediaError> abandon(MovieWriter& writer, std::optional<MediaError> e) const;
};

ExportSession::ExportSession()
    : d(std::make_shared<Impl>())
{
}

ExportSession::~ExportSession()
{
    cancelExport();
    if (d->worker.joinable()) {
        // A completion handler may hold the last reference to its session, which then dies on
        // the export thread itself: that thread cannot wait for itself, and it only touches the
        // shared state it holds.
        if (d->worker.get_id() == std::this_thread::get_id())
            d->worker.detach();
        else
            d->worker.join();
    }
}

std::shared_ptr<ExportSession> ExportSession::make(
    std::shared_ptr<const Composition> composition, Preset preset)
{
    if (!composition)
        return nullptr;
    const PresetInfo pi = info(preset);
    if (pi.video && !MovieWriter::hasEncoder(pi.videoCodec))
        return nullptr;
    if (!MovieWriter::hasEncoder(pi.audioCodec))
        return nullptr;
    if (!pi.video && composition->tracks(MediaType::audio).empty())
        return nullptr;
    if (composition->trackList().empty())
        return nullptr;
    std::shared_ptr<ExportSession> s(new ExportSession());
    s->d->composition = std::move(composition);
    s->d->preset = preset;
    return s;
}

ExportSession::Preset ExportSession::preset() const
{
    return d->preset;
}

ExportSession::FileType ExportSession::defaultFileType(Preset preset)
{
    switch (preset) {
    case Preset::highestQuality:
        return FileType::mpeg4;
    case Preset::appleM4A:
        return FileType::appleM4A;
    default:
        return FileType::quickTimeMovie;
    }
}

void ExportSession::setOutputPath(const QString& path)
{
    d->outputPath = path;
}
void ExportSession::setOutputFileType(FileType type)
{
    d->fileType = type;
}
void ExportSession::setVideoComposition(std::optional<VideoComposition> vc)
{
    d->videoComposition = std::move(vc);
}
void ExportSession::setAudioMix(std::optional<AudioMix> mix)
{
    d->audioMix = std::move(mix);
}
void ExportSession::setTimeRange(std::optional<TimeRange> range)
{
    d->timeRange = range;
}
void ExportSession::setAudioTimePitchAlgorithm(TimePitchAlgorithm a)
{
    d->algorithm = a;
}
void ExportSession::setEncoderSpeed(const QString& p)
{
    d->encoderSpeed = p;
}
void ExportSession::setEncoderQuality(int crf)
{
    d->crf = crf;
}
void ExportSession::setMaximumSourceSize(QSize size)
{
    d->maximumSourceSize = size;
}
void ExportSession::setColourSourceTracks(std::optional<std::vector<std::int32_t>> trackIDs)
{
    d->colourTracks = std::move(trackIDs);
}
void ExportSession::setUndrawnTracks(std::vector<std::int32_t> trackIDs)
{
    d->undrawnTracks = std::move(trackIDs);
}

std::int64_t ExportSession::framesKeptInYuv() const
{
    return d->keptInYuv.load();
}

double ExportSession::progress() const
{
    return d->progress.load();
}

ExportSession::Status ExportSession::status() const
{
    std::lock_guard lock(d->mutex);
    return d->status;
}

std::optional<MediaError> ExportSession::error() const
{
    std::lock_guard lock(d->mutex);
    return d->error;
}

void ExportSession::exportAsynchronously(std::function<void()> completion)
{
    {
        std::lock_guard lock(d->mutex);
        if (d->started)
            return; // a session exports once
        d->started = true;
        // A session cancelled before it started still ends (as cancelled) and runs its
        // completion, so a caller waiting for it is never left hanging.
        if (d->status == Status::unknown)
            d->status = Status::waiting;
    }
    auto impl = d;
    d->worker = std::thread([impl, completion = std::move(completion)] {
        if (!impl->cancelRequested.load())
            impl->setStatus(Status::exporting);
        std::optional<MediaError> err = impl->cancelRequested.load() ? cancelledError() : impl->run();
        // A cancel that comes after the file was finished changes nothing: the movie is whole.
        if (err && impl->cancelRequested.load())
            impl->setStatus(Status::cancelled);
        else if (err)
            impl->setStatus(Status::failed, err);
        else {
            impl->progress.store(1.0);
            impl->setStatus(Status::completed);
        }
        if (completion)
            completion();
        std::lock_guard lock(impl->mutex);
        impl->done = true;
        impl->finished.notify_all();
    });
}

void ExportSession::waitUntilFinished()
{
    std::unique_lock lock(d->mutex);
    if (!d->started)
        return;
    d->finished.wait(lock, [&] { return d->done; });
}

void ExportSession::cancelExport()
{
    d->cancelRequested.store(true);
    std::shared_ptr<VideoCompositionRenderer> r;
    {
        std::lock_guard lock(d->mutex);
        r = d->renderer;
        if (d->status == Status::unknown)
            d->status = Status::cancelled;
    }
    if (r)
        r->cancelAllPending();
}

std::optional<MediaError> ExportSession::Impl::plan(ExportPlan& out) const
{
    const PresetInfo pi = info(preset);
    const FileType type = fileType.value_or(defaultFileType(preset));
    if (outputPath.isEmpty())
        return MediaError::make(MediaError::invalidArgument, QStringLiteral("No output file was given."));
    if (type == FileType::appleM4A && pi.video)
        return MediaError::make(MediaError::invalidArgument, QStringLiteral("An M4A file can't hold video."));

    // The range written: the composition clipped to the requested range.
    const MediaTime total = composition->duration();
    MediaTime end = total;
    out.start = MediaTime::zero();
    if (timeRange) {
        out.start = std::max(timeRange->start, MediaTime::zero());
        end = std::min(timeRange->end(), total);
    }
    out.startS = out.start.seconds();
    out.length = (end - out.start).seconds();
    if (!(out.length > 0))
        return MediaError::make(
            MediaError::invalidArgument, QStringLiteral("There's nothing to export in that range."));

    out.hasVideo = pi.video && !composition->tracks(MediaType::video).empty();
    out.hasAudio = !composition->tracks(MediaType::audio).empty();
    if (out.hasVideo) {
        // The video composition, or one that shows the video tracks as they are.
        out.vc
            = videoComposition ? *videoComposition : defaultVideoComposition(*composition, QSize(1280, 720));
        if (out.vc.renderSize.isEmpty())
            return MediaError::make(
                MediaError::invalidArgument, QStringLiteral("The video composition has no size."));
        MovieWriter::VideoSettings v;
        v.codec = pi.videoCodec;
        v.size = out.vc.renderSize;
        v.frameDuration = out.vc.frameDuration;
        // Timestamps count frames when the frame duration is 1/n; otherwise its own ticks.
        v.timeScale = out.vc.frameDuration.timescale;
        v.preset = encoderSpeed;
        v.crf = crf;
        chooseColour(*composition, colourTracks, v);
        out.videoSettings = v;
        out.fd = out.vc.frameDuration.seconds();
        // Every frame that starts before the range's end, by the one frame rule.
        out.frameCount = std::max<int64_t>(1, FrameRule::startingAtOrAfter(out.length, out.fd));
        out.inFlight = framesInFlight(out.vc.renderSize);
        out.decodeAhead = framesDecodedAhead(out.vc.renderSize, out.inFlight);
    }
    if (out.hasAudio) {
        MovieWriter::AudioSettings a;
        a.codec = pi.audioCodec;
        out.audioSettings = a;
    }
    if (!out.hasVideo && !out.hasAudio)
        return MediaError::make(
            MediaError::invalidArgument, QStringLiteral("The composition has nothing to export."));

    out.container = type == FileType::mpeg4 ? MovieWriter::Container::mp4
        : type == FileType::appleM4A        ? MovieWriter::Container::m4a
                                            : MovieWriter::Container::mov;
    return std::nullopt;
}

bool ExportSession::Impl::writeAudioUntil(
    AudioFeed& audio, MovieWriter& writer, int64_t untilSample, bool reportProgress, MediaError& err)
{
    while (audio.done < std::min(untilSample, audio.total)) {
        if (cancelRequested.load())
            return false;
        const int n = int(std::min<int64_t>(kAudioChunk, std::min(untilSample, audio.total) - audio.done));
        audio.mixer->render(audio.buffers[0].data(), audio.buffers[1].data(), n,
            audio.startS + double(audio.done) / AudioLaneDecoder::kSampleRate);
        const float* ch[2] = {audio.buffers[0].data(), audio.buffers[1].data()};
        if (!writer.writeAudio(ch, n, &err))
            return false;
        audio.done += n;
        if (reportProgress)
            progress.store(std::min(0.999, double(audio.done) / double(audio.total)));
    }
    return true;
}

std::optional<MediaError> ExportSession::Impl::writeFrame(const ExportPlan& plan, MovieWriter& writer,
    AudioFeed* audio, std::int64_t i, VideoCompositionRenderer::Result res, MediaError& err)
{
    if (cancelRequested.load())
        return cancelledError();
    if (res.outcome == AsynchronousVideoCompositionRequest::Outcome::failed)
        return res.error.value_or(
            MediaError::make(MediaError::decodeFailed, QStringLiteral("A frame couldn't be composed.")));
    if (res.outcome == AsynchronousVideoCompositionRequest::Outcome::cancelled || !res.buffer)
        return cancelRequested.load()
            ? cancelledError()
            : MediaError::make(MediaError::decodeFailed, QStringLiteral("The compositor cancelled a frame."));
    const VideoComposition& vc = plan.vc;
    const int64_t pts = vc.frameDuration.value == 1 ? i : std::llround(i * double(vc.frameDuration.value));
    if (!writer.writeVideo(*res.buffer, pts, &err))
        return err;
    res.buffer.reset();
    FloatBufferPool::shared().frameDone(2 * plan.inFlight);
    keptInYuv.store(writer.framesFromYuv());
    if (audio
        && !writeAudioUntil(
            *audio, writer, std::llround((i + 1) * plan.fd * AudioLaneDecoder::kSampleRate), false, err))
        return cancelRequested.load() ? cancelledError() : err;
    progress.store(std::min(0.999, double(i + 1) / double(plan.frameCount)));
    return std::nullopt;
}

std::optional<MediaError> ExportSession::Impl::writeVideo(
    const ExportPlan& plan, MovieWriter& writer, AudioFeed* audio, MediaError& err)
{
    // The movie is read once from start to end: each clip's decoder closes once it is passed.
    // Sources larger than the frame are decoded to fit it as the frame draws them.
    // The compositor may draw the frames straight into the encoder's planes.
    VideoComposition vc = plan.vc;
    vc.drawnPlanes = writer.drawnPlanes();
    auto r = std::make_shared<VideoCompositionRenderer>(composition, std::move(vc), plan.decodeAhead,
        maximumSourceSize, TrackFrameSource::Access::sequential, undrawnTracks, std::nullopt,
        SourceFit::frame);
    {
        std::lock_guard lock(mutex);
        renderer = r;
    }
    // Frames are requested ahead on a feeder thread and written in order. The completions co-own
    // the frame queue: a compositor may finish a request after this function has returned (when a
    // cancel holds the last renderer reference, the renderer waits for its compositor on the
    // cancelling thread instead of this one).
    auto queue = std::make_shared<ComposedFrames>();
    std::thread feeder([&] { requestFrames(*r, plan, queue); });
    std::optional<MediaError> failure;
    for (int64_t i = 0; i < plan.frameCount && !failure; ++i)
        failure = writeFrame(plan, writer, audio, i, takeFrame(*queue, i), err);
    {
        std::lock_guard lock(queue->mutex);
        queue->stopFeeding = true;
        queue->changed.notify_all();
    }
    if (failure)
        r->cancelAllPending();
    feeder.join();
    // Dropping the last renderer reference waits for the requests still in the compositor.
    {
        std::lock_guard lock(mutex);
        renderer.reset();
    }
    r.reset();
    return failure;
}

std::optional<MediaError> ExportSession::Impl::abandon(MovieWriter& writer, std::optional<MediaError> e) const
{
    writer.abort();
    return cancelRequested.load() ? std::optional<MediaError>(cancelledError()) : e;
}

namespace {

// The probes of the files the composition reads, so that its decoders open them without probing
// them again (the assets probed them when the composition was built).
std::vector<std::shared_ptr<const ff::ProbedFile>> exportSourceProbes(const Composition& composition)
{
    std::vector<std::shared_ptr<const ff::ProbedFile>> probes;
    std::set<const Asset*> seen;
    for (const auto& track : composition.trackList())
        for (const CompositionTrack::Segment& segment : track->segments())
            if (!segment.isEmpty() && seen.insert(segment.asset.get()).second)
                if (auto probe = segment.asset->probe())
                    probes.push_back(std::move(probe));
    return probes;
}

} // namespace

std::optional<MediaError> ExportSession::Impl::run()
{
    const ff::ProbeShare probes(exportSourceProbes(*composition));
    ExportPlan p;
    if (auto refused = plan(p))
        return refused;
    QFile::remove(outputPath);
    MediaError err;
    auto writer = MovieWriter::create(outputPath, p.container, p.videoSettings, p.audioSettings, &err);
    if (!writer)
        return err;

    std::optional<AudioFeed> audio;
    if (p.hasAudio) {
        audio.emplace();
        audio->mixer = std::make_unique<AudioMixRenderer>(
            *composition, audioMix, AudioLaneDecoder::Mode::offline, algorithm);
        audio->mixer->prepare(kAudioChunk);
        audio->mixer->seek(p.startS);
        for (auto& b : audio->buffers)
            b.assign(kAudioChunk, 0.0f);
        audio->total = std::llround(p.length * AudioLaneDecoder::kSampleRate);
        audio->startS = p.startS;
    }
    AudioFeed* const sound = audio ? &*audio : nullptr;
    if (p.hasVideo)
        if (auto failure = writeVideo(p, *writer, sound, err))
            return abandon(*writer, failure);
    // Without video the sound alone moves the progress.
    if (sound && !writeAudioUntil(*sound, *writer, sound->total, !p.hasVideo, err))
        return abandon(*writer, err);
    // A sound source that could not be read to its end would leave silence in the movie.
    if (auto damaged = sound ? sound->mixer->error() : std::nullopt)
        return abandon(*writer, damaged);
    if (cancelRequested.load())
        return abandon(*writer, cancelledError());
    if (!writer->finish(&err))
        return abandon(*writer, err);
    return std::nullopt;
}

} // namespace tx
