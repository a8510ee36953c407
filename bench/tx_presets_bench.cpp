// The preset library's costs: building the whole catalogue of 1,099 presets (the first use pays
// it; the target is under 20 ms), and applying one preset to the selected clip of a project of 60
// clips through the editor model, as the effects menus do (one undo step; the target is under
// 1 ms). The preset applied is the one with the most layers.
#include "editor/clip_scope.h"
#include "editor/editor_model.h"
#include "presets/library.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace tx {
namespace {

void BM_BuildLibrary(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<Preset> presets = Library::build();
        benchmark::DoNotOptimize(presets.data());
    }
    state.SetLabel(std::to_string(Library::build().size()) + " presets");
}
BENCHMARK(BM_BuildLibrary)->Unit(benchmark::kMillisecond);

void BM_ApplyPreset(benchmark::State& state)
{
    const Preset* largest = &Library::presets().front();
    for (const Preset& p : Library::presets())
        if (p.layers.size() > largest->layers.size())
            largest = &p;
    EditorModel model;
    Project project;
    for (int i = 0; i < 60; ++i) {
        Clip c;
        c.name = QStringLiteral("Clip %1").arg(i);
        c.start = i * 2.0;
        c.duration = 2;
        project.tracks[0].clips.append(c);
    }
    const QUuid target = project.tracks[0].clips[30].id;
    (void)model.edit(QString(), wholeDocument(), [&](Project& q) { q = project; });
    model.setSelection(Selection::clip(target));
    for (auto _ : state) {
        (void)model.apply(largest->ref());
        state.PauseTiming();
        model.undo();
        state.ResumeTiming();
    }
    state.SetLabel(largest->name.toStdString() + ", " + std::to_string(largest->layers.size()) + " layers");
}
BENCHMARK(BM_ApplyPreset)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace tx

int main(int argc, char** argv)
{
    QTemporaryDir support;
    qputenv("TX_SUPPORT_DIR", support.path().toUtf8());
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
