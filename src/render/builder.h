// Turns a project into a playable composition: the black base track stretched over the timeline,
// up to two video lanes and two audio lanes per project track carrying the media clips (a clip
// goes to the lane of its start-sorted position modulo 2, so neighbours may overlap; each clip
// starts and ends on the composition tick its timeline times round to), one instruction over the
// whole composition served by TXCompositor, and the render routes telling the compositor which
// lane holds which clip. Everything else about a clip's look and sound is read live from the
// project by the renderer, so most edits need no build (see timingSignature).
//
// build() runs on a background thread and touches no shared state but the two caches (assets and
// black movies, one lock) and the tap registry, where the taps of a preview build register. It
// never writes the live project: the caller's main thread does.
#pragma once

#include "editor/live_project.h"
#include "platform/media/audio_mix.h"
#include "platform/media/video_composition.h"

#include <QSize>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace tx {

class Asset;
class AudioTapRegistry;
class Composition;
class CompositionTrack;
class HVFX;
class VideoCompositor;
struct AffineTransform;
struct AssetTrack;
struct Clip;
struct MediaItem;
struct Project;

struct BuiltComposition {
    std::shared_ptr<Composition> composition;
    VideoComposition videoComposition;
    AudioMix audioMix;
    double duration = 0; // seconds: the project's length, at least one frame
    LiveProject::Routes routes; // clip to the lane its picture is on
    std::vector<std::int32_t> videoTrackIDs; // base track first, then the video lanes as made
    std::int32_t baseTrackID = 0; // 0 when the base track was left out
};

class Builder {
public:
    // One stretch of a clip's source placed on the timeline: source seconds srcStart..+src
    // playing over dur timeline seconds.
    struct Piece {
        double srcStart = 0;
        double src = 0;
        double dur = 0;
        bool scaled() const;
        friend bool operator==(const Piece&, const Piece&) = default;
    };

    struct Options {
        QString cachesFolder; // where black movies live; empty: AppFolders::caches()
        // Makes the compositor of the video composition; empty: a TXCompositor on the shared
        // live project, metered by the shared render meter for preview builds only.
        std::function<std::shared_ptr<VideoCompositor>()> compositorFactory;
        const std::atomic<bool>* cancelled = nullptr; // checked between tracks
        // Where the taps of a preview build register; null: the shared registry.
        AudioTapRegistry* tapRegistry = nullptr;
        // The catalogue effects the taps make their processors from and register their kernels
        // with (the root's); null: none, a catalogue effect passes its sound through.
        std::shared_ptr<HVFX> audioEffects;
    };

    // Caps for projects from outside: the render size per side and the frame rate.
    static constexpr int maxRenderSide = 16384;
    static constexpr std::int64_t maxFps = 1000;

    static QString timingSignature(const Project& project);

    // The asset of a local media file, opened once per process. Any thread.
    static std::shared_ptr<Asset> asset(const QString& path);
    // Guards the asset cache and the black movie cache (lookup and insert only).
    static std::mutex& cacheLock();

    static std::vector<Piece> pieces(const Clip& clip, double extra);
    // Places pieces of `source` on `target` from timeline second `start`, each ending on the tick
    // its timeline end rounds to; a piece that cannot be inserted is left out and later pieces
    // keep their places.
    static void insert(
        const std::vector<Piece>& pieces, const AssetTrack& source, CompositionTrack& target, double start);
    // Timeline seconds the clip at `i` (start-sorted) plays on beyond its end so that the next
    // clip's transition can mix with it, stopping 1/600 s before the next clip on its lane.
    static double tailExtension(const std::vector<Clip>& sorted, std::size_t i, double mediaDuration);
    static double tailExtension(const std::vector<const Clip*>& sorted, std::size_t i, double mediaDuration);
    // EXIF orientation of a track's display transform (translation ignored, exact entries).
    static std::uint32_t orientation(const AffineTransform& transform);

    // Frames a second (below 2: 1; capped), the render size (capped, at least 1) and the
    // length in seconds (at least one frame) of a project, as a build uses them.
    static std::int64_t fps(const Project& project);
    static QSize renderSize(const Project& project);
    static double length(const Project& project);
    // Clips with a non-finite time, speed or curve are left out of builds.
    static bool hasFiniteTiming(const Clip& clip);

    // Fails with the message of the media error in *error. An export build pins `project` in its
    // instruction; a preview build leaves the compositor to read the live project.
    static std::optional<BuiltComposition> build(
        const Project& project, bool exporting, const Options& options, QString* error);
};

} // namespace tx
