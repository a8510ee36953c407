#include "render/exporter.h"

#include "model/project.h"
#include "platform/image/image_node.h"
#include "platform/image/image_nodes.h"
#include "platform/media/movie_writer.h"
#include "platform/sys/long_job.h"
#include "render/clip_layer.h"
#include "render/effect_hooks.h"
#include "render/orvalle_delivery.h"
#include "render/partial_file.h"
#include "render/transition_hook.h"

#include <QFileInfo>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <malloc.h>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace tx::Exporter {

namespace {

std::atomic<bool> cancelRequest {false};
std::mutex currentLock;
std::shared_ptr<ExportSession> currentSession; // guarded by currentLock

// Exports and session writes under way, which stopForQuit() waits for.
std::mutex exportsRunningLock;
std::condition_variable exportsEnded;
int exportsRunning = 0; // guarded by exportsRunningLock

// Counts one export or session write for as long as it lives: made before anything is written,
// gone after the partial file and its lock are.
class RunningExport {
public:
    RunningExport()
    {
        std::lock_guard lock(exportsRunningLock);
        ++exportsRunning;
    }
    ~RunningExport()
    {
        {
            std::lock_guard lock(exportsRunningLock);
            --exportsRunning;
        }
        exportsEnded.notify_all();
    }
    RunningExport(const RunningExport&) = delete;
    RunningExport& operator=(const RunningExport&) = delete;
};

// Reads the session's progress every 0.25 s until stopped. It reports at most 0.999: the one 1.0
// comes from the export itself once the movie is in place under its own name, and a last poll
// that finds the finished session must not report it a second time, before the file is there.
class Poller {
public:
    Poller(const std::shared_ptr<ExportSession>& session, const Progress& progress)
    {
        if (!progress)
            return;
        poll_.start([this, session, progress](const std::atomic<bool>&) {
            std::unique_lock lock(mutex_);
            while (!stop_) {
                lock.unlock();
                progress(std::min(session->progress(), 0.999));
                lock.lock();
                changed_.wait_for(lock, std::chrono::milliseconds(250), [this] { return stop_; });
            }
        });
    }
    ~Poller()
    {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        poll_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool stop_ = false;
    LongJob poll_;
};

} // namespace

ExportSession::Preset preset(Format format)
{
    using P = ExportSession::Preset;
    switch (format) {
    case Format::h264:
        return P::highestQuality;
    case Format::hevc:
        return P::hevcHighestQuality;
    case Format::prores:
        return P::appleProRes422LPCM;
    case Format::prores4444:
        return P::appleProRes4444LPCM;
    case Format::stems:
    case Format::pngSequence:
        return P::appleM4A;
    }
    return P::highestQuality;
}

ExportSession::FileType fileType(Format format)
{
    switch (format) {
    case Format::h264:
        return ExportSession::FileType::mpeg4;
    case Format::stems:
        return ExportSession::FileType::appleM4A;
    default:
        return ExportSession::FileType::quickTimeMovie;
    }
}

bool isAvailable(Format format)
{
    using V = MovieWriter::VideoCodec;
    using A = MovieWriter::AudioCodec;
    switch (format) {
    case Format::h264:
        return MovieWriter::hasEncoder(V::h264) && MovieWriter::hasEncoder(A::aac);
    case Format::hevc:
        return MovieWriter::hasEncoder(V::hevc) && MovieWriter::hasEncoder(A::aac);
    case Format::prores:
        return MovieWriter::hasEncoder(V::prores422) && MovieWriter::hasEncoder(A::pcm16);
    case Format::prores4444:
        return MovieWriter::hasEncoder(V::prores4444) && MovieWriter::hasEncoder(A::pcm16);
    case Format::stems:
        return MovieWriter::hasEncoder(A::aac);
    case Format::pngSequence:
        return true;
    }
    return false;
}

void cancel()
{
    cancelRequest.store(true);
    if (auto session = current())
        session->cancelExport();
}

bool stopForQuit(double limit)
{
    cancel();
    std::unique_lock lock(exportsRunningLock);
    return exportsEnded.wait_for(
        lock, std::chrono::duration<double>(limit), [] { return exportsRunning == 0; });
}

bool wasCancelled()
{
    return cancelRequest.load();
}

void clearCancel()
{
    cancelRequest.store(false);
}

const std::atomic<bool>& cancelFlag()
{
    return cancelRequest;
}

std::shared_ptr<ExportSession> current()
{
    std::lock_guard lock(currentLock);
    return currentSession;
}

void setCurrent(std::shared_ptr<ExportSession> session)
{
    std::shared_ptr<ExportSession> old;
    {
        std::lock_guard lock(currentLock);
        old = std::exchange(currentSession, std::move(session));
    }
}

Written writeSession(const std::shared_ptr<ExportSession>& session, const QString& destination,
    ExportSession::FileType type, const Progress& poll)
{
    const RunningExport running;
    const QFileInfo target(destination);
    // Only a file or a link may be replaced; a folder of that name is the user's and stays.
    if (target.isDir() && !target.isSymLink())
        return {error(destinationIsFolder,
                    QStringLiteral("There's a folder named \u201C%1\u201D where the file should go.")
                        .arg(target.fileName())),
            false};

    // The movie is written to a hidden sibling, so the final rename stays on one file system.
    // Those left by exports that were killed go first; those of running exports stay.
    PartialFile::removeStale(target.absolutePath());
    QString why;
    const std::unique_ptr<PartialFile> partial = PartialFile::claim(destination, &why);
    if (!partial)
        return {MediaError::make(MediaError::writeFailed,
                    QStringLiteral("The file %1 can't be written (%2).").arg(target.absoluteFilePath(), why)),
            false};
    const QString temporary = partial->path();
    session->setOutputPath(temporary);
    session->setOutputFileType(type);
    // A cancel that came before `current` was set finds the session here.
    setCurrent(session);
    if (wasCancelled())
        session->cancelExport();
    {
        Poller poller(session, poll);
        session->exportAsynchronously(nullptr);
        session->waitUntilFinished();
    }
    setCurrent(nullptr);

    Written out;
    out.error = session->error();
    // The user knows the file by its own name, never by the hidden one (the partial file is
    // deleted when `partial` goes).
    if (out.error)
        out.error->message.replace(temporary, target.absoluteFilePath());
    if (out.error || session->status() != ExportSession::Status::completed)
        return out;
    if (!partial->commit(destination)) {
        out.error = MediaError::make(
            MediaError::writeFailed, QStringLiteral("Couldn't save \u201C%1\u201D.").arg(target.fileName()));
        return out;
    }
    out.completed = true;
    return out;
}

DeliveryHost deliveryHost(const Settings& settings)
{
    return {settings.build, &cancelRequest,
        [](const std::shared_ptr<ExportSession>& session, const QString& file, ExportSession::FileType type) {
            return writeSession(session, file, type, {});
        }};
}

namespace {

// Whether `picture`'s recipe reads `source` closer than `fitted` does: past the fit (a transform
// folded through it onto the source), or through it enlarged (a push-in or a zoom draws the fitted
// picture larger, which a source decoded at the frame's size would show softer). Each path down
// from the picture multiplies the enlargements of the transforms on it; one that reduces again
// later (a blur drawn on a smaller grid and scaled back) cancels.
bool readsPastFit(const Image& picture, const ImageNode* fitted, const ImageNode* source)
{
    struct Step {
        const ImageNode* node;
        double enlarged; // how much larger than its own pixels the picture shows this node's
    };
    std::vector<Step> todo {{picture.node().get(), 1.0}};
    std::unordered_map<const ImageNode*, double> seen; // the largest enlargement a node was reached with
    while (!todo.empty()) {
        const Step step = todo.back();
        todo.pop_back();
        if (!step.node)
            continue;
        if (step.node == fitted) {
            if (step.enlarged > 1 + 1e-3)
                return true;
            continue;
        }
        if (step.node == source)
            return true;
        const auto [at, fresh] = seen.try_emplace(step.node, step.enlarged);
        if (!fresh) {
            if (step.enlarged <= at->second)
                continue;
            at->second = step.enlarged;
        }
        double factor = 1.0;
        if (const auto parts = transformParts(*step.node)) {
            const AffineTransform& t = parts->second;
            factor = std::max(std::hypot(t.a, t.b), std::hypot(t.c, t.d));
        }
        for (const NodePtr& in : step.node->inputs())
            todo.push_back({in.get(), step.enlarged * factor});
    }
    return false;
}

// A stand-in for a clip's source frame a little larger than the frame, and the picture the clip
// layer fits from it. The stand-in is a picture of pixels, as a decoded frame is (a flat colour
// would fold through a transform and hide what reads it): every row is the same row of bytes,
// which no probe ever renders.
struct FitProbe {
    std::shared_ptr<std::vector<std::uint8_t>> row;
    Image source, fitted;
    explicit FitProbe(QSize frame)
        : row(std::make_shared<std::vector<std::uint8_t>>(
            std::size_t(frame.width() + 2) * 4, std::uint8_t(128)))
        , source(Image::fromBgra(row, row->data(), frame.width() + 2, frame.height() + 2, 0, false))
        , fitted(ClipLayer::fit(source, frame))
    {
    }
    bool readPast(const Image& picture) const
    {
        return readsPastFit(picture, fitted.node().get(), source.node().get());
    }
};

// Clip-local times at which a clip's effects are tried: its ends, its middle and every key.
QList<double> probeTimes(const Clip& c)
{
    QList<double> times {0, c.duration / 2, std::max(c.duration - 1e-3, 0.0)};
    for (const EffectInstance& fx : c.effects)
        for (const Keyframed& k : fx.params)
            for (const Keyframed::Key& key : k.keys)
                if (key.t >= 0 && key.t <= c.duration)
                    times.append(key.t);
    return times;
}

// Whether the clip's enabled effects draw from the pixels of the fitted picture alone at every
// time tried (colour changes, blurs, warps), none of them moving or scaling the picture through
// its fit back onto the source. An engine the catalogue does not hold counts as one that might.
bool effectsKeepToFit(const Clip& c, const Project& project, QSize frame, const ClipLayer::EffectHooks& hooks)
{
    if (std::none_of(
            c.effects.cbegin(), c.effects.cend(), [](const EffectInstance& fx) { return fx.enabled; }))
        return true;
    const FitProbe probe(frame);
    for (const double t : probeTimes(c)) {
        Image current = probe.fitted;
        for (const EffectInstance& fx : c.effects) {
            if (!fx.enabled)
                continue;
            ClipLayer::EffectContext context {
                t, frame, {}, c.mediaID, ClipLayer::effectSourceTime(c, project, t)};
            for (auto it = fx.params.cbegin(); it != fx.params.cend(); ++it)
                context.p.insert(it.key(), it.value().at(t));
            const std::optional<Image> out
                = hooks.render ? hooks.render(fx.engine, current, context) : std::nullopt;
            if (!out || out->isNull())
                return false;
            current = *out;
        }
        if (probe.readPast(current))
            return false;
    }
    return true;
}

// Whether the clip's transition in mixes the two pictures from their pixels alone.
bool transitionKeepsToFit(const TransitionInstance& tr, QSize frame)
{
    const FitProbe from(frame), to(frame);
    const std::optional<Image> mixed
        = transitionHook()(tr.engine, from.fitted, to.fitted, 0.5, frame, tr.params);
    return mixed && !mixed->isNull() && !from.readPast(*mixed) && !to.readPast(*mixed);
}

} // namespace

// A 4K source exported at 1080p is then converted at 1080p, as it is drawn. A clip scaled above 1,
// or an effect or a transition that moves or scales its picture, samples the source closer than
// fitted, so any of them keeps the sources whole.
QSize maximumSourceSize(const Project& project, QSize frame)
{
    auto largest = [](const Keyframed& k) {
        double m = k.keys.isEmpty() ? k.value : -1;
        for (const Keyframed::Key& key : k.keys)
            m = std::max(m, key.v);
        return m;
    };
    const ClipLayer::EffectHooks hooks = effectHooks();
    for (const Track& track : project.tracks)
        for (const Clip& c : track.clips) {
            if (c.kind != Clip::ClipKind::media)
                continue;
            if (!(largest(c.transform.scale) <= 1) || !effectsKeepToFit(c, project, frame, hooks)
                || (c.transitionIn && !transitionKeepsToFit(*c.transitionIn, frame)))
                return {};
        }
    return frame;
}

namespace {

std::optional<MediaError> exportWithoutTrim(const Project& project, const QString& destination, Format format,
    const Progress& progress, const Settings& settings)
{
    const Progress report = progress ? progress : Progress([](double) {});
    if (format == Format::pngSequence) {
        std::optional<MediaError> failed;
        OrvalleDelivery::exportPNGSequence(project, destination, report, deliveryHost(settings), &failed);
        return failed;
    }
    if (format == Format::stems) {
        std::optional<MediaError> failed;
        OrvalleDelivery::exportStems(project, destination, report, deliveryHost(settings), &failed);
        return failed;
    }

    // A cancel during the build stops it between tracks and ends the job as cancelled.
    Builder::Options options = settings.build;
    options.cancelled = &cancelRequest;
    QString buildError;
    const std::optional<BuiltComposition> built = Builder::build(project, true, options, &buildError);
    if (wasCancelled())
        return cancelledError();
    if (!built)
        return MediaError::make(MediaError::unreadable, buildError);

    const std::shared_ptr<ExportSession> session = ExportSession::make(built->composition, preset(format));
    if (!session)
        return error(unavailable, QStringLiteral("That export format isn't available on this computer."));
    session->setVideoComposition(built->videoComposition);
    session->setAudioMix(built->audioMix);
    session->setAudioTimePitchAlgorithm(TimePitchAlgorithm::spectral);
    session->setEncoderSpeed(settings.encoderSpeed);
    session->setEncoderQuality(settings.encoderQuality);
    session->setMaximumSourceSize(maximumSourceSize(project, built->videoComposition.renderSize));
    // The black base is never drawn, so its tags say nothing about the movie's colour.
    std::vector<std::int32_t> drawn;
    for (const std::int32_t id : built->videoTrackIDs)
        if (id != built->baseTrackID)
            drawn.push_back(id);
    session->setColourSourceTracks(drawn);
    // The compositor draws clips by their routes and never reads the base: decoding it (every
    // frame of the black movie, stretched over the timeline) would be work for nothing.
    if (built->baseTrackID != 0)
        session->setUndrawnTracks({built->baseTrackID});
    // The movie lasts the timeline, also where the composition runs on under a tail.
    session->setTimeRange(timelineRange(built->duration));

    const Written written = writeSession(session, destination, fileType(format), report);
    if (settings.framesKeptInYuv)
        *settings.framesKeptInYuv = session->framesKeptInYuv();
    report(1.0);
    if (written.error)
        return written.error;
    if (!written.completed)
        return error(unfinished, QStringLiteral("Export didn't finish."));
    return std::nullopt;
}

} // namespace

std::optional<MediaError> exportProject(const Project& project, const QString& destination, Format format,
    const Progress& progress, const Settings& settings)
{
    // Frame-sized blocks (4 MiB and up) are mapped and unmapped on their own. Left to itself the
    // allocator raises that threshold to the largest block freed, after which every frame buffer
    // freed on a decoding or rendering thread stays in that thread's arena: tens of MB more at the
    // peak and after the export. Frames are pooled, so the mappings are few.
    static const bool mapped = mallopt(M_MMAP_THRESHOLD, 4 << 20) != 0;
    (void)mapped;
    const RunningExport running;
    std::optional<MediaError> outcome = exportWithoutTrim(project, destination, format, progress, settings);
    // Everything the export made (decoders, frames, encoder, the build) is freed by now, but the
    // allocator keeps freed memory in the arenas of the threads that used it: an export's frames
    // then stay counted against the program until it quits. Give it back.
    malloc_trim(0);
    return outcome;
}

} // namespace tx::Exporter
