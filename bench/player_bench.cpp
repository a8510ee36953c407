// Real-time playback of a 1080p30 H.264 composition through a pass-through compositor: 10 s of
// playback with its dropped frames and starved sound buffers, of one video track and of four
// stacked ones (every track decoded for every frame), and the time a seek to a random time takes
// to land (first frame composed). Run pinned to two cores to match the target machine.
#include "platform/media/asset.h"
#include "platform/media/asynchronous_video_composition_request.h"
#include "platform/media/audio_mix.h"
#include "platform/media/composition.h"
#include "platform/media/player.h"
#include "platform/media/player_item.h"
#include "platform/media/video_composition.h"
#include "platform/media/video_compositor.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <random>

namespace {

using namespace tx;

// Shows the first track's frame; a frame missing from any track fails the request, so every track
// must keep up.
class PassThroughCompositor final : public VideoCompositor {
public:
    void renderContextChanged(std::shared_ptr<RenderContext>) override { }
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

// 12 s of 1080p30 H.264 with AAC sound, made once per build folder with the ffmpeg program.
QString mediaFile()
{
    const QString dir = QStringLiteral(TX_BENCH_MEDIA_DIR);
    const QString path = dir + "/player_1080p30.mp4";
    if (QFileInfo::exists(path))
        return path;
    QDir().mkpath(dir);
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg",
        {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=30:duration=12", "-f",
            "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=12", "-ac", "2", "-c:v", "libx264",
            "-preset", "veryfast", "-pix_fmt", "yuv420p", "-g", "30", "-c:a", "aac", "-shortest",
            path + ".part.mp4"});
    ffmpeg.waitForFinished(600000);
    QFile::rename(path + ".part.mp4", path);
    return path;
}

// `videoTracks` stacked copies of the file's picture over its sound.
std::shared_ptr<PlayerItem> makeItem(int videoTracks = 1)
{
    auto asset = Asset::make(mediaFile());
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

// state.range(0): video tracks.
void BM_Play1080p30TenSeconds(benchmark::State& state)
{
    for (auto _ : state) {
        auto item = makeItem(int(state.range(0)));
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
        const double t0 = player.currentTime();
        QElapsedTimer wall;
        wall.start();
        runFor(10000);
        const double wallSeconds = double(wall.nsecsElapsed()) / 1e9;
        const auto stats = player.stats();
        state.counters["played_s"] = player.currentTime() - t0;
        // How far the playback clock strayed from the wall clock over the run.
        state.counters["clock_error_ms"] = (player.currentTime() - t0 - wallSeconds) * 1000.0;
        state.counters["presented"] = double(stats.framesPresented);
        state.counters["dropped"] = double(stats.framesDropped);
        state.counters["starved"] = double(stats.audioStarvedBuffers);
        state.counters["underrun_frames"] = double(stats.audioUnderrunFrames);
        state.counters["device"] = player.hasAudioDevice() ? 1 : 0;
        state.counters["failed"] = player.error() ? 1 : 0;
        player.pause();
    }
}
BENCHMARK(BM_Play1080p30TenSeconds)
    ->ArgName("tracks")
    ->Arg(1)
    ->Arg(4)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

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

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
