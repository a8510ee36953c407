#include "render/builder.h"

#include "editor/timing_signature.h"
#include "model/app_folders.h"
#include "model/project.h"
#include "platform/image/affine_transform.h"
#include "platform/media/asset.h"
#include "platform/media/composition.h"
#include "platform/media/composition_track.h"
#include "render/black_clip.h"
#include "render/builder_audio.h"
#include "render/frame_renderer.h"
#include "render/tx_compositor.h"
#include "render/tx_instruction.h"

#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <cmath>

namespace tx {

namespace {

constexpr std::int32_t kScale = 600; // composition times
constexpr std::int32_t kFineScale = 60000; // pieces of clips with speed changes

MediaTime at(double seconds, std::int32_t scale)
{
    return MediaTime::fromSeconds(seconds, scale);
}

// A media file the build may open: a local regular file.
std::optional<QString> localFile(const MediaItem& item)
{
    if (!item.url.isLocalFile())
        return std::nullopt;
    const QString path = item.url.toLocalFile();
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    return path;
}

// The media of one build, each item opened and checked once however many clips show it: the
// first item of each id, its local file (asked of the file system once), its asset and tracks.
class BuildSources {
public:
    struct Source {
        const MediaItem* item = nullptr;
        std::shared_ptr<Asset> asset;
        std::vector<AssetTrack> video, audio;
    };

    explicit BuildSources(const Project& project)
    {
        items_.reserve(project.media.size());
        for (const MediaItem& m : project.media)
            if (!items_.contains(m.id))
                items_.insert(m.id, &m);
    }

    // The source a media clip plays: none for a missing item, a picture or a file that is not a
    // local regular file. False, with the error, when the file cannot be opened.
    bool find(const Clip& clip, const Source** found, QString* error)
    {
        *found = nullptr;
        const MediaItem* item = clip.mediaID ? items_.value(*clip.mediaID) : nullptr;
        if (!item || item->isImage)
            return true;
        auto it = sources_.find(item->id);
        if (it == sources_.end()) {
            std::optional<Source> source;
            if (const std::optional<QString> path = localFile(*item)) {
                source.emplace();
                source->item = item;
                source->asset = Builder::asset(*path);
                MediaError loadError;
                if (!source->asset->load(&loadError)) {
                    *error = loadError.message;
                    return false;
                }
                source->video = source->asset->tracks(MediaType::video);
                source->audio = source->asset->tracks(MediaType::audio);
            }
            it = sources_.insert(item->id, std::move(source));
        }
        if (*it)
            *found = &**it;
        return true;
    }

private:
    QHash<QUuid, const MediaItem*> items_;
    QHash<QUuid, std::optional<Source>> sources_;
};

// One project track's clips on up to two video lanes and two audio lanes of the composition.
bool placeTrack(const Track& track, const Project& project, BuildSources& sources, bool exporting,
    const Builder::Options& options, BuiltComposition& out, QString* error)
{
    Composition& composition = *out.composition;
    std::vector<const Clip*> sorted;
    sorted.reserve(std::size_t(track.clips.size()));
    for (const Clip& clip : track.clips)
        if (Builder::hasFiniteTiming(clip))
            sorted.push_back(&clip);
    std::stable_sort(
        sorted.begin(), sorted.end(), [](const Clip* a, const Clip* b) { return a->start < b->start; });

    CompositionTrack* videoLanes[2] = {nullptr, nullptr};
    int videoMade = 0;
    BuilderAudio audio(composition, track.id);

    for (std::size_t i = 0; i < sorted.size(); ++i) {
        const Clip& clip = *sorted[i];
        if (clip.kind != Clip::ClipKind::media)
            continue;
        const BuildSources::Source* source = nullptr;
        if (!sources.find(clip, &source, error))
            return false;
        if (!source)
            continue;

        const int lane = int(i % 2);
        const double extra = Builder::tailExtension(sorted, i, source->item->duration);
        const std::vector<Builder::Piece> placed = Builder::pieces(clip, extra);
        audio.countPitch(clip, i);

        if (track.kind == TrackKind::video && source->item->hasVideo && !source->video.empty()) {
            bool haveLane = true;
            while (haveLane && videoMade <= lane) {
                CompositionTrack* made = composition.addMutableTrack(MediaType::video);
                if (!made)
                    haveLane = false;
                else {
                    videoLanes[videoMade++] = made;
                    out.videoTrackIDs.push_back(made->trackID());
                }
            }
            if (haveLane) {
                const AssetTrack& t = source->video.front();
                Builder::insert(placed, t, *videoLanes[lane], clip.start);
                out.routes.insert(clip.id,
                    LiveProject::Route {videoLanes[lane]->trackID(),
                        Builder::orientation(t.preferredTransform),
                        SizeD {t.naturalSize.width(), t.naturalSize.height()},
                        t.sampleAspectNum > 0 && t.sampleAspectDen > 0
                            ? double(t.sampleAspectNum) / t.sampleAspectDen
                            : 1.0});
            }
        }

        if (source->item->hasAudio && !source->audio.empty())
            audio.place(clip, i, placed, extra, source->audio.front());
    }
    audio.finish(project, exporting, options, out.audioMix);
    return true;
}

} // namespace

bool Builder::Piece::scaled() const
{
    return std::abs(src - dur) > 1e-9;
}

QString Builder::timingSignature(const Project& project)
{
    return tx::timingSignature(project);
}

std::mutex& Builder::cacheLock()
{
    static std::mutex lock;
    return lock;
}

std::shared_ptr<Asset> Builder::asset(const QString& path)
{
    static QHash<QString, std::shared_ptr<Asset>> assets; // guarded by cacheLock(); never shrinks
    std::lock_guard guard(cacheLock());
    auto& slot = assets[path];
    if (!slot)
        slot = Asset::make(path);
    return slot;
}

std::vector<Builder::Piece> Builder::pieces(const Clip& clip, double extra)
{
    const double d = clip.duration;
    if (!clip.hasSpeedChange())
        return {Piece {clip.inPoint, d + extra, d + extra}};

    std::vector<Piece> out;
    if (clip.hasRamp()) {
        int n = int(std::ceil(d / 0.04));
        n = std::min(n, 600);
        if (n < 2)
            n = 1;
        std::vector<double> cuts;
        cuts.reserve(std::size_t(n) + 8);
        for (int i = 0; i <= n; ++i)
            cuts.push_back(double(i) * d / double(n));
        for (const Clip::RateKnot& k : clip.rateKnots())
            if (k.t > 0 && k.t < d)
                cuts.push_back(k.t);
        std::sort(cuts.begin(), cuts.end());
        cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
        for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
            const double a = cuts[i], b = cuts[i + 1];
            if (b - a <= 1e-6)
                continue;
            const double s0 = clip.sourceTime(a), s1 = clip.sourceTime(b);
            out.push_back(Piece {clip.inPoint + s0, s1 - s0, b - a});
        }
    } else {
        out.push_back(Piece {clip.inPoint, clip.sourceLength(), d});
    }
    if (extra > 0) {
        const double r = clip.rate(d, true);
        out.push_back(Piece {clip.sourceEnd(), r * extra, extra});
    }
    return out;
}

void Builder::insert(
    const std::vector<Piece>& pieces, const AssetTrack& source, CompositionTrack& target, double start)
{
    if (pieces.empty())
        return;
    const std::int32_t scale = pieces.size() == 1 && !pieces.front().scaled() ? kScale : kFineScale;
    // Each piece ends on the tick its timeline end rounds to, never on the sum of rounded lengths:
    // so a clip ends where its neighbour starts, and the last one where the timeline ends, whatever
    // its times (5.0125 s is no whole tick at 600).
    double end = start;
    MediaTime cursor = at(start, scale);
    for (const Piece& p : pieces) {
        end += p.dur;
        const MediaTime next = at(end, scale);
        const MediaTime dur = next - cursor;
        // Unscaled, the source plays for exactly the placed length (at most half a tick more or
        // less than asked).
        const MediaTime a = at(p.srcStart, scale), b = p.scaled() ? at(p.src, scale) : dur;
        if (b.value > 0 && dur.value > 0 && target.insertTimeRange(TimeRange {a, b}, source, cursor)
            && p.scaled())
            target.scaleTimeRange(TimeRange {cursor, b}, dur);
        cursor = next;
    }
}

double Builder::tailExtension(const std::vector<Clip>& sorted, std::size_t i, double mediaDuration)
{
    std::vector<const Clip*> clips;
    clips.reserve(sorted.size());
    for (const Clip& c : sorted)
        clips.push_back(&c);
    return tailExtension(clips, i, mediaDuration);
}

double Builder::tailExtension(const std::vector<const Clip*>& sorted, std::size_t i, double mediaDuration)
{
    const Clip& c = *sorted[i];
    double extra = 0;
    if (i + 1 < sorted.size()) {
        const Clip& next = *sorted[i + 1];
        if (next.transitionIn && std::abs(next.start - c.end()) < 0.05) {
            const double r = c.rate(c.duration, true);
            const double wanted = next.transitionIn->duration * r;
            const double available = mediaDuration - c.sourceEnd();
            extra = std::max(std::min(available, wanted), 0.0) / r;
        }
    }
    if (i + 2 < sorted.size())
        extra = std::max(std::min(sorted[i + 2]->start - c.end() - 1.0 / 600.0, extra), 0.0);
    return extra;
}

std::uint32_t Builder::orientation(const AffineTransform& t)
{
    if (t.a == 0 && t.b == 1 && t.c == -1 && t.d == 0)
        return 6; // right
    if (t.a == 0 && t.b == -1 && t.c == 1 && t.d == 0)
        return 8; // left
    if (t.a == -1 && t.b == 0 && t.c == 0 && t.d == -1)
        return 3; // down
    if (t.a == 1 && t.b == 0 && t.c == 0 && t.d == -1)
        return 4; // down, mirrored
    return 1;
}

std::int64_t Builder::fps(const Project& project)
{
    const std::int64_t f = project.settings.fps;
    return f >= 2 ? std::min(f, maxFps) : 1;
}

QSize Builder::renderSize(const Project& project)
{
    const auto side = [](std::int64_t v) { return int(std::clamp<std::int64_t>(v, 1, maxRenderSide)); };
    return {side(project.settings.width), side(project.settings.height)};
}

bool Builder::hasFiniteTiming(const Clip& clip)
{
    if (!std::isfinite(clip.start) || !std::isfinite(clip.duration) || !std::isfinite(clip.inPoint)
        || !std::isfinite(clip.speed))
        return false;
    if (clip.transitionIn && !std::isfinite(clip.transitionIn->duration))
        return false;
    if (clip.speedCurve)
        for (const SpeedPoint& p : *clip.speedCurve)
            if (!std::isfinite(p.x) || !std::isfinite(p.s))
                return false;
    return true;
}

double Builder::length(const Project& project)
{
    double end = 0;
    for (const Track& track : project.tracks)
        for (const Clip& clip : track.clips)
            if (hasFiniteTiming(clip))
                end = std::max(end, clip.end());
    const double frame = 1.0 / double(fps(project));
    return end > frame ? end : frame;
}

std::optional<BuiltComposition> Builder::build(
    const Project& project, bool exporting, const Options& options, QString* error)
{
    QString ignored;
    if (!error)
        error = &ignored;
    const auto fail = [&](const QString& message) -> std::optional<BuiltComposition> {
        *error = message;
        return std::nullopt;
    };

    BuiltComposition out;
    out.composition = std::make_shared<Composition>();
    Composition& composition = *out.composition;
    const std::int64_t rate = fps(project);
    const QSize size = renderSize(project);
    out.duration = length(project);
    const MediaTime total = at(out.duration, kScale);

    // The black base, so the compositor is asked for every frame, also where no clip lies.
    const QString caches = options.cachesFolder.isEmpty() ? AppFolders::caches() : options.cachesFolder;
    const std::optional<BlackClip::Movie> black = BlackClip::movie(size, caches, error);
    if (!black)
        return std::nullopt;
    const auto blackTracks = black->asset->tracks(MediaType::video);
    CompositionTrack* base = blackTracks.empty() ? nullptr : composition.addMutableTrack(MediaType::video);
    if (base) {
        const TimeRange first {MediaTime::zero(), MediaTime(kScale, kScale)};
        MediaError e;
        if (!base->insertTimeRange(first, blackTracks.front(), MediaTime::zero(), &e))
            return fail(e.message);
        base->scaleTimeRange(first, total);
        out.baseTrackID = base->trackID();
        out.videoTrackIDs.push_back(base->trackID());
    }

    BuildSources sources(project);
    for (const Track& track : project.tracks) {
        if (options.cancelled && options.cancelled->load())
            return fail(QStringLiteral("Cancelled"));
        if (!placeTrack(track, project, sources, exporting, options, out, error))
            return std::nullopt;
    }

    // A clip's tail played under the next clip's transition may reach past the timeline's end: the
    // base and the instruction then cover it too, so every frame of the composition has its
    // instruction and black where no picture is.
    const MediaTime covered = std::max(total, composition.duration());
    if (base && covered > total)
        base->scaleTimeRange(TimeRange {MediaTime::zero(), total}, covered);

    out.videoComposition.frameDuration = MediaTime(1, std::int32_t(rate));
    out.videoComposition.renderSize = size;
    out.videoComposition.instructions.push_back(
        std::make_shared<TXInstruction>(TimeRange {MediaTime::zero(), covered}, out.videoTrackIDs, out.routes,
            exporting ? std::make_shared<const Project>(project) : nullptr));
    auto& factory = out.videoComposition.customVideoCompositorFactory;
    factory = options.compositorFactory;
    if (!factory) {
        // Only playback is metered: an export's frames say nothing about how playback keeps up.
        // An export draws with caches of its own, gone when it ends, so that its frames neither
        // push the preview's out nor stay held after it.
        factory = [exporting]() -> std::shared_ptr<VideoCompositor> {
            if (exporting) {
                std::shared_ptr<const FrameRenderer> renderer = FrameRenderer::current();
                if (auto own = renderer->withOwnCaches())
                    renderer = std::move(own);
                return std::make_shared<TXCompositor>(TXCompositor::Options {nullptr, std::move(renderer)});
            }
            return std::make_shared<TXCompositor>();
        };
    }
    return out;
}

} // namespace tx
