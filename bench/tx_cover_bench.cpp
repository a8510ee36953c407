// Finding the best cover frames of a 1080p30 edit: building its movie, grabbing 32 frames at
// 640 px, trimming bars, measuring and ranking them (the cover maker's longest scan). The target is
// under 3 s on 2 cores (run under `taskset -c 0,1`); report the median of 3 repetitions.
#include "bench_support.h"

#include "model/project.h"
#include "tools/cover/cover_frames.h"
#include "tools/cover/cover_maker_model.h"
#include "tools/cover/cover_movie.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <benchmark/benchmark.h>

namespace {

using namespace tx;

constexpr double kSeconds = 20; // long enough for the 32 samples of a scan

QString mediaFile()
{
    const QString dir = QStringLiteral(TX_BENCH_MEDIA_DIR);
    const QString path = dir + QStringLiteral("/cover_1080p30.mp4");
    if (QFileInfo::exists(path))
        return path;
    QDir().mkpath(dir);
    if (bench::runFfmpeg(
            {"-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=30:duration=20", "-c:v", "libx264", "-preset",
                "veryfast", "-pix_fmt", "yuv420p", "-g", "30", path + ".part.mp4"},
            600000))
        QFile::rename(path + ".part.mp4", path);
    return path;
}

Project edit()
{
    MediaItem m;
    m.url = QUrl::fromLocalFile(mediaFile());
    m.duration = kSeconds;
    m.hasVideo = true;
    Project p;
    p.media.append(m);
    Clip c;
    c.mediaID = m.id;
    c.name = QStringLiteral("Beach");
    c.duration = kSeconds;
    for (Track& t : p.tracks)
        if (t.kind == TrackKind::video) {
            t.clips.append(c);
            break;
        }
    return p;
}

void BM_Scan32Candidates1080p(benchmark::State& state)
{
    const Project p = edit();
    const std::vector<double> times
        = CoverFrames::times(0, p.duration(), CoverMakerModel::sampleCount(p.duration()));
    if (times.size() != 32) {
        state.SkipWithError("expected 32 sample times");
        return;
    }
    for (auto _ : state) {
        QString error;
        const std::shared_ptr<CoverMovie> movie = CoverMovie::build(p, &error);
        if (!movie) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
        const QList<CoverCandidate> found = CoverFrames::scan(*movie, times, 8, {}, [] { return false; }, {});
        benchmark::DoNotOptimize(found);
        if (found.isEmpty()) {
            state.SkipWithError("no candidates");
            return;
        }
    }
}
BENCHMARK(BM_Scan32Candidates1080p)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
