// The interface thread's cost of metering: the mixer view with 12 channels on screen (offscreen
// platform), the meters driven by the shared 20 Hz ticker while a stand-in for the audio callback
// raises every channel's slot on its own thread, lock-free, a thousand times a second. Reports the
// main thread's CPU time as a share of one core over two seconds of wall time.
#include "audio/meter_store.h"
#include "editor/clip_scope.h"
#include "editor/editor_model.h"
#include "offscreen_bench.h"
#include "ui/mixer/meter_ticker.h"
#include "ui/mixer/mixer_view.h"
#include "ui/theme/look.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cmath>
#include <ctime>
#include <thread>

using namespace tx;

namespace {

double threadSeconds()
{
    timespec ts {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

void BM_TwelveChannelsMetering(benchmark::State& state)
{
    EditorModel model;
    Project p = model.project();
    p.tracks.clear();
    for (int i = 0; i < 12; ++i) {
        Track t;
        t.kind = TrackKind::audio;
        t.name = QStringLiteral("Audio %1").arg(i + 1);
        p.tracks.append(t);
    }
    (void)model.edit(QString(), wholeDocument(), [&](Project& q) { q = p; });
    std::vector<int> cells;
    for (const Track& t : model.project().tracks)
        cells.push_back(MeterStore::shared().slot(t.id));
    MixerView view(model, Look::studio());
    view.resize(2326, 640);
    view.show();
    QApplication::processEvents();

    std::atomic<bool> stop {false};
    std::thread audio([&] {
        int n = 0;
        while (!stop.load(std::memory_order_relaxed)) {
            for (std::size_t i = 0; i < cells.size(); ++i)
                MeterStore::shared().report(cells[i], float(0.5 + 0.45 * std::sin(0.01 * (n + 37 * int(i)))));
            ++n;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    for (auto _ : state) {
        const double cpu0 = threadSeconds();
        QEventLoop loop;
        QTimer::singleShot(2000, &loop, &QEventLoop::quit);
        loop.exec();
        const double cpu = threadSeconds() - cpu0;
        state.SetIterationTime(2.0);
        state.counters["ui_cpu_percent_of_core"] = 100 * cpu / 2.0;
        state.counters["meters"] = MeterTicker::shared().count();
    }
    stop = true;
    audio.join();
}

BENCHMARK(BM_TwelveChannelsMetering)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return tx::bench::runOffscreenBenchmarks(argc, argv);
}
