// The preview build and playback: the time one build of a 200-clip, 6-track project takes once its
// media are open, and 10 s of real-time playback of a 1080p30 two-track timeline drawn by the real
// compositor through the layer stack with one catalogue effect per clip (dropped frames). Run pinned
// to two cores to match the target machine.
#include "bench_main.h"
#include "bench_support.h"
#include "model/project.h"
#include "platform/media/asynchronous_video_composition_request.h"
#include "platform/media/composition.h"
#include "platform/media/player.h"
#include "platform/media/player_item.h"
#include "platform/media/video_render_context.h"
#include "render/basic_frame_renderer.h"
#include "render/builder.h"
#include "render/effect_hooks.h"
#include "render/layer_stack_renderer.h"
#include "render/tx_compositor.h"
#include "render/tx_instruction.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <thread>

namespace {

using namespace tx;

// 12 s of 1080p30 H.264 with AAC sound, made once per build folder with the ffmpeg program.
QString mediaFile(const QString& name, const QString& source)
{
    const QString dir = QStringLiteral(TX_BENCH_MEDIA_DIR);
    const QString path = dir + "/" + name;
    // The file name alone decides reuse: after changing a source's settings, give it a new name or
    // delete the old file, or the old picture is still played.
    if (QFileInfo::exists(path))
        return path;
    QDir().mkpath(dir);
    // ffmpeg writes to a side file that takes the final name once it succeeds, so an interrupted
    // run leaves nothing that the check above would accept. The side name still ends in .mp4
    // because ffmpeg picks the container from it. The mandelbrot source has no end of its own:
    // -shortest stops it with the 12 s tone.
    if (bench::runFfmpeg({"-f", "lavfi", "-i", source, "-f", "lavfi", "-i",
                             "sine=frequency=440:sample_rate=48000:duration=12", "-ac", "2", "-c:v",
                             "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", "-g", "30", "-c:a",
                             "aac", "-shortest", path + ".part.mp4"},
            600000))
        QFile::rename(path + ".part.mp4", path);
    return path;
}

MediaItem item(const QString& path)
{
    MediaItem m;
    m.url = QUrl::fromLocalFile(path);
    // Matches the length of the tone in mediaFile, which sets the length of the files.
    m.duration = 12;
    m.hasVideo = true;
    m.hasAudio = true;
    return m;
}

// Both benchmarks that call the builder share this folder, which stays in the build folder between
// runs.
QString cachesFolder()
{
    return QStringLiteral(TX_BENCH_MEDIA_DIR) + "/caches";
}

// 4 video and 2 audio tracks, 200 clips of 0.5 to 2 s cut from two media files, with transitions.
Project bigProject()
{
    const MediaItem a = item(mediaFile("player_1080p30.mp4", "testsrc2=size=1920x1080:rate=30:duration=12"));
    const MediaItem b = item(mediaFile("render_1080p30_b.mp4", "mandelbrot=size=1920x1080:rate=30"));
    Project p;
    p.media = {a, b};
    // The new track goes to the end, after the default audio tracks, and is made a video track
    // whatever kind the copied one had.
    p.tracks.append(Project::defaultTracks().front());
    p.tracks.last().kind = TrackKind::video;
    int n = 0;
    for (int t = 0; t < p.tracks.size(); ++t) {
        double at = 0;
        // Two tracks of 34 clips and four of 33 give 68 + 132 = 200, the figure reported as the
        // clips counter.
        const int count = t < 2 ? 34 : 33;
        // n runs on across the tracks, so the patterns below don't restart with each track; i
        // restarts and marks a track's first clip.
        for (int i = 0; i < count && n < 200; ++i, ++n) {
            Clip c;
            c.mediaID = (n % 2) ? b.id : a.id;
            c.start = at;
            c.duration = 0.5 + (n % 4) * 0.5;
            // The cuts stay inside the 12 s files: clip 119 starts 4 s in, lasts 2 s and runs at
            // 1.5 times speed, so it reads up to 4 + 2 × 1.5 = 7 s.
            c.inPoint = (n % 5) * 1.0;
            // A track's first clip has no clip before it to blend from. The 0.25 s transition is
            // half of the shortest clip.
            if (i > 0 && n % 3 == 0) {
                c.transitionIn.emplace();
                c.transitionIn->duration = 0.25;
            }
            if (n % 7 == 0)
                c.speed = 1.5;
            p.tracks[t].clips.append(c);
            // Clips lie back to back, so each transition joins two touching clips.
            at += c.duration;
        }
    }
    return p;
}

void BM_Build200Clips6Tracks(benchmark::State& state)
{
    const Project p = bigProject();
    Builder::Options options;
    options.cachesFolder = cachesFolder();
    QString error;
    // This untimed build keeps the cost of first opening out of the figures, and reports an error
    // before the loop, which doesn't look at its results.
    if (!Builder::build(p, false, options, &error)) { // opens the media and the black movie
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(Builder::build(p, false, options, &error));
    state.counters["clips"] = 200;
    state.counters["tracks"] = double(p.tracks.size());
}
BENCHMARK(BM_Build200Clips6Tracks)->Unit(benchmark::kMillisecond)->UseRealTime();

// One 1080p frame through the compositor: a full-frame source over the background.
void BM_ComposeFrame1080p(benchmark::State& state)
{
    // Declared before the compositor, which holds a pointer to it, so that it is destroyed after
    // it.
    LiveProject live;
    Project p;
    Clip c;
    c.duration = 10;
    p.tracks[2].clips = {c};
    live.set(p);
    TXCompositor compositor(
        TXCompositor::Options {&live, std::make_shared<BasicFrameRenderer>(), nullptr, 1, nullptr});
    compositor.renderContextChanged(std::make_shared<VideoRenderContext>(QSize(1920, 1080)));
    // One filled buffer serves every request, so no decoding enters the time.
    auto source = std::make_shared<PixelBuffer>(1920, 1080);
    source->fill(0xFF336699u);
    // The number 1 links the instruction, the clip's route and the source frame handed over below;
    // change it in all of them together. The range of 0 to 10 s covers the clip and the requested
    // time of 1 s.
    auto instruction = std::make_shared<TXInstruction>(TimeRange {MediaTime::zero(), MediaTime(10, 1)},
        std::vector<std::int32_t> {1}, LiveProject::Routes {{c.id, LiveProject::Route {1, 1, {1920, 1080}}}});
    for (auto _ : state) {
        // The callback may run on another thread and writes to this local flag, so the iteration
        // must not end before it is set. The wait also makes one iteration one finished frame.
        std::atomic<bool> done {false};
        compositor.startRequest(std::make_shared<AsynchronousVideoCompositionRequest>(MediaTime(1, 1),
            instruction, std::map<std::int32_t, PixelBufferRef> {{1, source}}, nullptr,
            [&](MediaTime, AsynchronousVideoCompositionRequest::Result) { done = true; }));
        while (!done.load())
            std::this_thread::yield();
    }
}
BENCHMARK(BM_ComposeFrame1080p)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PreviewPlayback1080p30TwoTracksTenSeconds(benchmark::State& state)
{
    const MediaItem a = item(mediaFile("player_1080p30.mp4", "testsrc2=size=1920x1080:rate=30:duration=12"));
    const MediaItem b = item(mediaFile("render_1080p30_b.mp4", "mandelbrot=size=1920x1080:rate=30"));
    Project p;
    p.media = {a, b};
    // A picture in picture over a full-frame clip, one catalogue effect on each.
    auto effect = [](const char* engine, const char* key, double value) {
        EffectInstance fx;
        fx.engine = QString::fromLatin1(engine);
        fx.params.insert(QString::fromLatin1(key), Keyframed(value));
        return fx;
    };
    Clip top;
    top.mediaID = a.id;
    // Outlasts the 10 s of measured playback, with a second to spare for start-up, yet stays
    // within the 12 s files.
    top.duration = 11;
    top.transform.scale = Keyframed(0.5);
    top.transform.x = Keyframed(400);
    top.transform.y = Keyframed(200);
    top.effects = {effect("basic", "s", 1.4)};
    Clip under;
    under.mediaID = b.id;
    under.duration = 11;
    under.effects = {effect("exposure", "ev", 0.5)};
    // A track with a lower index is drawn in front, so the small picture goes on track 1.
    p.tracks[1].clips = {top};
    p.tracks[2].clips = {under};
    // The project and the renderer are process-wide state, set here before a player exists to draw
    // from them.
    LiveProject::shared().set(p);
    FrameRenderer::setCurrent(std::make_shared<LayerStackRenderer>(effectHooks()));

    Builder::Options options;
    options.cachesFolder = cachesFolder();
    QString error;
    for (auto _ : state) {
        auto built = Builder::build(p, false, options, &error);
        if (!built) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
        // The routes belong to this build's composition, so they are replaced after each build and
        // before playback starts.
        LiveProject::shared().setRoutes(built->routes);
        auto playerItem = PlayerItem::make(built->composition, built->videoComposition, built->audioMix);
        Player player;
        player.replaceCurrentItem(playerItem);
        player.play();
        QEventLoop waitStart;
        QTimer poll;
        // Checks every millisecond from within an event loop, so that the main thread keeps
        // handling events while the player starts.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (player.timeControlStatus() == Player::TimeControlStatus::playing)
                waitStart.quit();
        });
        poll.start(1);
        waitStart.exec();
        poll.stop();
        // Taken once playback is running, so played_s leaves out start-up and should come near 10
        // when playback keeps real time.
        const double t0 = player.currentTime();
        QEventLoop run;
        QTimer::singleShot(10000, &run, &QEventLoop::quit);
        run.exec();
        // The player is new in each iteration, so its counts belong to this run. The counters are
        // the result here: the benchmark's own time also includes the build, start-up and the
        // fixed 10 s wait.
        const auto stats = player.stats();
        state.counters["played_s"] = player.currentTime() - t0;
        state.counters["presented"] = double(stats.framesPresented);
        state.counters["dropped"] = double(stats.framesDropped);
        state.counters["starved"] = double(stats.audioStarvedBuffers);
        player.pause();
    }
}
BENCHMARK(BM_PreviewPlayback1080p30TwoTracksTenSeconds)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // The timers and event loops of the playback benchmark need an application object; a core one
    // will do, as no window is opened.
    return tx::bench::runInApplication<QCoreApplication>(argc, argv);
}
