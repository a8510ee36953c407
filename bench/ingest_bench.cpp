// Media ingest previews:
//   Waveform/Read60MinStereoAac  the waveform of a 60-minute stereo AAC file; "xRealTime" is
//                                seconds of sound per second of wall time
//   Thumbnails/Movie1080p        the 12 thumbnails of a 60 s 1080p H.264 clip, as the preview
//                                worker makes them
// Run under `taskset -c 0` for the one-core figure. Times are wall clock (UseRealTime).
#include "media/preview_caches.h"
#include "media/video_thumbnails.h"
#include "media/waveform_pro.h"

#include "bench_support.h"
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace tx;

namespace {

QTemporaryDir& dir()
{
    return bench::mediaDir();
}

bool run(const QStringList& args)
{
    return bench::runFfmpeg(args, 1800000);
}

constexpr double soundSeconds = 3600;

QString soundFile()
{
    static const QString path = [] {
        const QString p = dir().path() + "/hour.m4a";
        run({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=3600", "-f", "lavfi", "-i",
            "sine=frequency=660:sample_rate=44100:duration=3600", "-filter_complex", "[0][1]amerge=inputs=2",
            "-c:a", "aac", "-b:a", "128k", p});
        return p;
    }();
    return path;
}

QString movieFile()
{
    static const QString path = [] {
        const QString p = dir().path() + "/hd.mp4";
        run({"-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=30:duration=60", "-c:v", "libx264", "-preset",
            "veryfast", "-pix_fmt", "yuv420p", p});
        return p;
    }();
    return path;
}

void Waveform_Read60MinStereoAac(benchmark::State& state)
{
    const QString path = soundFile();
    for (auto _ : state) {
        const WaveData w = WaveformPro::read(path);
        if (!w.complete)
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(w.maxs.data());
    }
    state.counters["xRealTime"]
        = benchmark::Counter(soundSeconds, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(Waveform_Read60MinStereoAac)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void Thumbnails_Movie1080p(benchmark::State& state)
{
    const QString path = movieFile();
    const auto times = PreviewCaches::thumbTimes(60);
    for (auto _ : state) {
        const QList<QImage> made = VideoThumbnails::make(path, times, PreviewCaches::maxVideoThumb);
        if (made.size() != 12)
            state.SkipWithError("missing thumbnails");
    }
}
BENCHMARK(Thumbnails_Movie1080p)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
