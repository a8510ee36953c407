// Real-time playback of H.264 compositions through a pass-through compositor: 10 s of 1080p30
// playback with its dropped frames and starved sound buffers, of one video track and of four
// stacked ones (every track decoded for every frame), 10 s of one 2160p30 track, and the time a
// seek to a random time takes to land (first frame composed). Then the editor's own preview path:
// a 2160p30 project opened in the editor model, built by the preview builder, composed by the
// program's compositor with the window's frame renderer, and shown by the viewer's surface (an
// offscreen window of the viewer's size), of an ordinary 2160p30 clip and of one heavier than the
// machine decodes in real time (about 250 Mbit/s of noise), this one beside the ffmpeg program's
// own decoding rate of it on the same cores. Run pinned to the cores to measure (taskset -c 0,1 for
// two, taskset -c 0-3 for four), one benchmark per process when its peak memory matters.
#include "bench_support.h"
#include "offscreen_bench.h"
#include "platform/media/asset.h"
#include "platform/media/asynchronous_video_composition_request.h"
#include "platform/media/audio_mix.h"
#include "platform/media/composition.h"
#include "platform/media/decode_stats.h"
#include "platform/media/player.h"
#include "platform/media/player_item.h"
#include "platform/media/video_composition.h"
#include "platform/media/video_compositor.h"
#include "platform/sys/processors.h"

#include "editor/clip_scope.h"
#include "editor/editor_model.h"
#include "editor/editor_services.h"
#include "model/project.h"
#include "render/effect_hooks.h"
#include "render/layer_stack_renderer.h"
#include "render/media_preview_player.h"
#include "render/preview_builder.h"
#include "render/render_meter.h"
#include "render/transition_hook.h"
#include "ui/window/player_surface.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>
#include <QUrl>
#include <benchmark/benchmark.h>
#include <fstream>
#include <random>
#include <regex>
#include <string>
#include <sys/resource.h>

namespace {

using namespace tx;

// Shows the first track's frame; a frame missing from any track fails the request, so every track
// must keep up.
class PassThroughCompositor final : public VideoCompositor {
public:
    void renderContextChanged(std::shared_ptr<VideoRenderContext>) override { }
    void startRequest(std::shared_ptr<AsynchronousVideoCompositionRequest> request) override
    {
        const auto ids = request->sourceTrackIDs();
        for (auto id : ids)
            if (!request->sourceFrame(id)) {
                request->finish(MediaError::make(MediaError::decodeFailed, "No source frame."));
                return;
            }
        if (ids.empty())
            request->finish(MediaError::make(MediaError::decodeFailed, "No source frame."));
        else
            request->finish(request->sourceFrame(ids.front()));
    }
    void cancelAllPendingVideoCompositionRequests() override { }
};

// 12 s of H.264 with AAC sound at `height` lines (1080 or 2160), 30 fps, made once per build folder
// with the ffmpeg program (an argument list).
QString mediaFile(int height = 1080)
{
    const QString dir = QStringLiteral(TX_BENCH_MEDIA_DIR);
    const QString path = dir + QStringLiteral("/player_%1p30.mp4").arg(height);
    if (QFileInfo::exists(path))
        return path;
    QDir().mkpath(dir);
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg",
        {"-v", "error", "-y", "-f", "lavfi", "-i",
            QStringLiteral("testsrc2=size=%1x%2:rate=30:duration=12").arg(height * 16 / 9).arg(height), "-f",
            "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=12", "-ac", "2", "-c:v", "libx264",
            "-preset", "veryfast", "-pix_fmt", "yuv420p", "-g", "30", "-c:a", "aac", "-shortest",
            path + ".part.mp4"});
    ffmpeg.waitForFinished(600000);
    QFile::rename(path + ".part.mp4", path);
    return path;
}

// 12 s of 3840 × 2160 H.264 at 30 fps and about 250 Mbit/s, with AAC sound: a moving picture under
// strong grain changing every frame, so that every frame carries some 1 MB, a camera's group of
// pictures (a key frame a second). Made once per build folder with the ffmpeg program.
QString heavyMediaFile()
{
    const QString dir = QStringLiteral(TX_BENCH_MEDIA_DIR);
    const QString path = dir + QStringLiteral("/player_2160p30_heavy.mp4");
    if (QFileInfo::exists(path))
        return path;
    QDir().mkpath(dir);
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg",
        {"-v", "error", "-y", "-f", "lavfi", "-i",
            "testsrc2=size=3840x2160:rate=30:duration=12,noise=alls=40:allf=t", "-f", "lavfi", "-i",
            "sine=frequency=440:sample_rate=48000:duration=12", "-ac", "2", "-c:v", "libx264", "-preset",
            "veryfast", "-b:v", "250M", "-maxrate", "250M", "-bufsize", "250M", "-pix_fmt", "yuv420p", "-g",
            "30", "-c:a", "aac", "-shortest", path + ".part.mp4"});
    ffmpeg.waitForFinished(1200000);
    QFile::rename(path + ".part.mp4", path);
    return path;
}

// Frames a second at which the ffmpeg program decodes the file's picture on the processors this
// process may use (its own run, with as many threads as those processors), and the stream's rate
// in Mbit/s; 0 when it could not be run.
struct FfmpegDecode {
    double fps = 0;
    double mbps = 0;
};
FfmpegDecode ffmpegDecodes(const QString& path)
{
    FfmpegDecode out;
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
    ffmpeg.start("ffmpeg",
        bench::ffmpegAtLevel({"-nostdin", "-hide_banner", "-benchmark", "-threads",
            QString::number(usableProcessors()), "-i", path, "-an", "-f", "null", "-"}));
    if (!ffmpeg.waitForFinished(600000))
        return out;
    const std::string text = ffmpeg.readAll().toStdString();
    std::smatch m;
    double frames = 0;
    const std::regex frameCount(R"(frame=\s*(\d+))");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), frameCount); it != std::sregex_iterator();
         ++it)
        frames = std::stod((*it)[1]);
    if (std::regex_search(text, m, std::regex(R"(rtime=([0-9.]+)s)")) && std::stod(m[1]) > 0)
        out.fps = frames / std::stod(m[1]);
    if (std::regex_search(text, m, std::regex(R"(Video: h264.*?(\d+) kb/s)")))
        out.mbps = std::stod(m[1]) / 1000.0;
    return out;
}

// `videoTracks` stacked copies of the file's picture over its sound.
std::shared_ptr<PlayerItem> makeItem(int videoTracks = 1, int height = 1080)
{
    auto asset = Asset::make(mediaFile(height));
    auto composition = std::make_shared<Composition>();
    const auto video = asset->tracks(MediaType::video);
    const auto audio = asset->tracks(MediaType::audio);
    if (video.empty() || audio.empty())
        return nullptr;
    std::vector<std::int32_t> ids;
    for (int i = 0; i < videoTracks; ++i) {
        auto* v = composition->addMutableTrack(MediaType::video);
        v->insertTimeRange(video.front().timeRange, video.front(), MediaTime::zero());
        ids.push_back(v->trackID());
    }
    auto* a = composition->addMutableTrack(MediaType::audio);
    a->insertTimeRange(audio.front().timeRange, audio.front(), MediaTime::zero());
    VideoComposition vc;
    vc.frameDuration = {1, 30};
    vc.renderSize = video.front().naturalSize.toSize();
    vc.instructions.push_back(std::make_shared<VideoCompositionInstruction>(
        TimeRange {MediaTime::zero(), composition->duration()}, ids));
    vc.customVideoCompositorFactory = [] { return std::make_shared<PassThroughCompositor>(); };
    return PlayerItem::make(composition, vc, AudioMix {});
}

void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

double cpuSeconds()
{
    rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec)
        + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Plays on for 10 s and sets the counters every playback benchmark reports: cpu_ms_per_frame is the
// whole process's processor time over the run (decoding, conversion, sound) per frame presented.
struct PlayedRun {
    double startedAt = 0; // the playback clock when the run began
    double wallSeconds = 0;
    double cpuSeconds = 0;
};
PlayedRun playOnTenSeconds(benchmark::State& state, Player& player)
{
    PlayedRun run;
    run.startedAt = player.currentTime();
    const auto before = player.stats();
    const double cpu0 = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    runFor(10000);
    run.wallSeconds = double(wall.nsecsElapsed()) / 1e9;
    run.cpuSeconds = cpuSeconds() - cpu0;
    const auto stats = player.stats();
    const double presented = double(stats.framesPresented - before.framesPresented);
    state.counters["played_s"] = player.currentTime() - run.startedAt;
    state.counters["presented"] = presented;
    state.counters["dropped"] = double(stats.framesDropped - before.framesDropped);
    state.counters["fps"] = presented / run.wallSeconds;
    state.counters["cpu_ms_per_frame"] = presented > 0 ? run.cpuSeconds * 1000 / presented : 0;
    state.counters["starved"] = double(stats.audioStarvedBuffers);
    state.counters["failed"] = player.error() ? 1 : 0;
    return run;
}

// 10 s of playback of `videoTracks` stacked tracks of the clip at `height` lines.
void playTenSeconds(benchmark::State& state, int videoTracks, int height)
{
    for (auto _ : state) {
        auto item = makeItem(videoTracks, height);
        if (!item) {
            state.SkipWithError("no media");
            return;
        }
        Player player;
        player.replaceCurrentItem(item);
        player.play();
        QEventLoop waitStart;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (player.timeControlStatus() == Player::TimeControlStatus::playing)
                waitStart.quit();
        });
        poll.start(1);
        waitStart.exec();
        poll.stop();
        const PlayedRun run = playOnTenSeconds(state, player);
        // How far the playback clock strayed from the wall clock over the run.
        state.counters["clock_error_ms"] = (player.currentTime() - run.startedAt - run.wallSeconds) * 1000.0;
        state.counters["underrun_frames"] = double(player.stats().audioUnderrunFrames);
        state.counters["device"] = player.hasAudioDevice() ? 1 : 0;
        player.pause();
    }
}

// state.range(0): video tracks.
void BM_Play1080p30TenSeconds(benchmark::State& state)
{
    playTenSeconds(state, int(state.range(0)), 1080);
}
BENCHMARK(BM_Play1080p30TenSeconds)
    ->ArgName("tracks")
    ->Arg(1)
    ->Arg(4)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

// One 2160p30 track: the decoder's frame threads and the conversion's slices spread over the cores
// of the process's affinity mask (pin it with taskset -c to measure 2 or 4 cores).
void BM_Play2160p30TenSeconds(benchmark::State& state)
{
    playTenSeconds(state, 1, 2160);
}
BENCHMARK(BM_Play2160p30TenSeconds)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_SeekLands(benchmark::State& state)
{
    auto item = makeItem();
    if (!item) {
        state.SkipWithError("no media");
        return;
    }
    Player player;
    player.replaceCurrentItem(item);
    std::mt19937 random(7);
    std::uniform_real_distribution<double> when(0.0, item->duration());
    double total = 0, worst = 0;
    int n = 0;
    for (auto _ : state) {
        QEventLoop loop;
        QElapsedTimer timer;
        timer.start();
        bool done = false;
        player.seek(when(random), 0, 0, [&](bool) {
            done = true;
            loop.quit();
        });
        if (!done)
            loop.exec();
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        total += ms;
        worst = std::max(worst, ms);
        ++n;
    }
    state.counters["mean_ms"] = total / std::max(1, n);
    state.counters["worst_ms"] = worst;
}
BENCHMARK(BM_SeekLands)->Iterations(30)->Unit(benchmark::kMillisecond)->UseRealTime();

// Kilobytes of a line of /proc/self/status ("VmRSS", "VmHWM").
double statusKilobytes(const std::string& key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key + ":", 0) == 0)
            return std::stod(line.substr(key.size() + 1));
    return 0;
}

// The viewer's picture as the window has it, counting the frames it paints and the longest time
// between two paints while `timing`.
class CountingSurface final : public PlayerSurface {
public:
    using PlayerSurface::PlayerSurface;
    int painted = 0;
    double longestGap = 0; // seconds
    QElapsedTimer timing; // started by the benchmark; invalid: gaps are not measured

protected:
    void paintEvent(QPaintEvent* event) override
    {
        PlayerSurface::paintEvent(event);
        ++painted;
        if (timing.isValid()) {
            const double now = double(timing.nsecsElapsed()) / 1e9;
            longestGap = std::max(longestGap, now - lastPaint_);
            lastPaint_ = now;
        }
    }

private:
    double lastPaint_ = 0;
};

bool runUntil(const std::function<bool()>& done, int limitMs)
{
    QElapsedTimer guard;
    guard.start();
    while (!done()) {
        if (guard.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// A project of the clip's size and rate with the whole clip (picture and sound) on it.
Project previewProject(const QString& path, int height)
{
    const int width = height * 16 / 9;
    MediaItem m;
    m.url = QUrl::fromLocalFile(path);
    m.duration = 12;
    m.hasVideo = true;
    m.hasAudio = true;
    m.size = {double(width), double(height)};
    Project p;
    p.settings.width = width;
    p.settings.height = height;
    p.settings.fps = 30;
    p.media = {m};
    Clip c;
    c.name = "Clip";
    c.mediaID = m.id;
    c.start = 0;
    c.duration = 12;
    p.tracks[2].clips = {c}; // "Video 1", the bottom video track of a new project
    return p;
}

// The editor's preview as the window wires it (see src/app/wire_preview.cpp): the layer stack
// renderer, the media player behind the model's preview player, the preview builder with its
// compositors on the shared live project, metered by the shared render meter; the viewer's surface
// `viewerWidth` device pixels wide at the project's aspect (0: the project's own size).
// open_rss_mb: the process's memory once the project is open and its first frame shown, before
// playback; peak_rss_mb: its peak (of the whole process, so run one benchmark per process).
// pictures_per_s: the viewer's paints a second over the 10 s; longest_gap_s: the longest time
// between two of them (from when play was pressed); heavy: whether the render meter called the
// edit heavy.
void playPreview(benchmark::State& state, int height, int viewerWidth, const QString& path)
{
    FrameRenderer::setCurrent(std::make_shared<LayerStackRenderer>(effectHooks(), transitionHook()));
    // When (seconds after play was pressed) the render meter first called the edit heavy.
    QElapsedTimer sincePlay;
    double warnedAt = -1;
    RenderMeter::shared().setHooks({[&](const QString&) {
                                        if (warnedAt < 0 && sincePlay.isValid())
                                            warnedAt = double(sincePlay.nsecsElapsed()) / 1e9;
                                    },
        {}});
    for (auto _ : state) {
        auto player = std::make_shared<Player>();
        EditorServices services;
        services.player = std::make_unique<MediaPreviewPlayer>(player);
        services.builder = std::make_shared<PreviewBuilder>();
        auto model = std::make_unique<EditorModel>(std::move(services));
        const int width = height * 16 / 9;
        CountingSurface surface(&model->player());
        surface.resize(viewerWidth > 0 ? QSize(viewerWidth, viewerWidth * 9 / 16) : QSize(width, height));
        surface.show();

        (void)model->edit(
            QStringLiteral("Open"), wholeDocument(), [&](Project& q) { q = previewProject(path, height); });
        if (!runUntil([&] { return player->currentItem() && player->currentFrame().has_value(); }, 60000)) {
            state.SkipWithError("the preview was not built");
            return;
        }
        runUntil([] { return false; }, 500); // let the read-ahead settle as it does once a project opens
        state.counters["open_rss_mb"] = statusKilobytes("VmRSS") / 1024.0;

        sincePlay.start();
        surface.timing.start();
        model->togglePlay();
        if (!runUntil(
                [&] { return player->timeControlStatus() == Player::TimeControlStatus::playing; }, 10000)) {
            state.SkipWithError("playback did not start");
            return;
        }
        const int painted0 = surface.painted;
        const std::uint64_t decoded0 = DecodeStats::videoFrames();
        const PlayedRun run = playOnTenSeconds(state, *player);
        const int pictures = surface.painted - painted0;
        state.counters["painted"] = pictures;
        state.counters["decoded_per_s"] = double(DecodeStats::videoFrames() - decoded0) / run.wallSeconds;
        state.counters["pictures_per_s"] = pictures / run.wallSeconds;
        state.counters["longest_gap_s"] = surface.longestGap;
        state.counters["cpu_ms_per_picture"] = pictures > 0 ? run.cpuSeconds * 1000 / pictures : 0;
        state.counters["cores_used"] = run.cpuSeconds / run.wallSeconds;
        state.counters["heavy"] = warnedAt >= 0 ? 1 : 0;
        state.counters["heavy_warned_at_s"] = warnedAt;
        state.counters["peak_rss_mb"] = statusKilobytes("VmHWM") / 1024.0;
        model->togglePlay();
        runUntil([] { return false; }, 100);
    }
    RenderMeter::shared().setHooks({});
}

// state.range(0): the viewer's width in device pixels (0: the project's own size).
void BM_Preview2160p30TenSeconds(benchmark::State& state)
{
    playPreview(state, 2160, int(state.range(0)), mediaFile(2160));
}
BENCHMARK(BM_Preview2160p30TenSeconds)
    ->ArgName("viewer")
    ->Arg(1280)
    ->Arg(1920)
    ->Arg(0)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

// The heavy clip in a viewer 1280 pixels wide, and the ffmpeg program's decoding of it on the
// same cores, measured after the playback: ffmpeg_fps, and pictures_to_ffmpeg, the viewer's
// pictures a second over that rate.
void BM_PreviewHeavy2160p30TenSeconds(benchmark::State& state)
{
    const QString path = heavyMediaFile();
    playPreview(state, 2160, 1280, path);
    const FfmpegDecode ffmpeg = ffmpegDecodes(path);
    state.counters["ffmpeg_fps"] = ffmpeg.fps;
    state.counters["stream_mbps"] = ffmpeg.mbps;
    const auto pictures = state.counters.find("pictures_per_s");
    if (pictures != state.counters.end() && ffmpeg.fps > 0)
        state.counters["pictures_to_ffmpeg"] = pictures->second.value / ffmpeg.fps;
}
BENCHMARK(BM_PreviewHeavy2160p30TenSeconds)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return tx::bench::runOffscreenBenchmarks(argc, argv);
}
