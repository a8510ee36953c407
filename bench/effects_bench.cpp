// Frame rates of every video effect engine at its defaults on a 1920 × 1080 frame, drawn the way
// the frame renderer applies an effect: a decoded BGRA frame, the engine, its output cropped to the
// input's extent, over the background. Then every transition engine at its defaults half-way
// (progress 0.5) between two decoded frames, its output cropped to the frame. Run with
// `taskset -c 0,1` for the two-core figures.
#include "effects/engines.h"
#include "effects/transitions.h"
#include "platform/image/image.h"
#include "platform/image/image_renderer.h"
#include "platform/image/work_pool.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <sys/resource.h>
#include <vector>

using namespace tx;

namespace {
constexpr int kW = 1920, kH = 1080;
const ImageRect kFrame {0, 0, kW, kH};

// A decoded frame: opaque BGRA with gradients and edges so that no engine sees a flat picture. The
// second picture's checks are offset so that a transition's two sides differ everywhere.
Image frame(int variant = 0)
{
    auto bytes = std::make_shared<std::vector<std::uint8_t>>(std::size_t(kW) * kH * 4);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            std::uint8_t* p = bytes->data() + (std::size_t(y) * kW + x) * 4;
            p[0] = std::uint8_t(x * 255 / kW);
            p[1] = std::uint8_t(y * 255 / kH);
            p[2] = std::uint8_t(((x / 64 + y / 64 + variant) % 2) ? 220 : 40);
            p[3] = 255;
        }
    return Image::fromBgra(std::shared_ptr<const void>(bytes, bytes->data()), bytes->data(), kW, kH, kW * 4);
}

double processCpuSeconds()
{
    rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec)
        + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

// Runs draw() once to warm the pools, then per iteration; reports fps (frames a second on the wall
// clock) and cpu_ms (processor time per frame over all threads).
template <class Draw> void measure(benchmark::State& state, Draw draw, const std::vector<std::uint8_t>& out)
{
    draw();
    const double cpu0 = processCpuSeconds();
    for (auto _ : state) {
        draw();
        benchmark::DoNotOptimize(out.data());
    }
    const double cpu = processCpuSeconds() - cpu0;
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["cpu_ms"] = cpu * 1000 / double(std::max<std::int64_t>(state.iterations(), 1));
    state.counters["cores"] = WorkPool::shared().threadCount() + 1;
}

void renderEngine(benchmark::State& state, const Engine* engine)
{
    static const Image input = frame();
    const RenderContext::Params defaults = withDefaults({}, engine->params);
    const Image background = Image::color({0, 0, 0, 1}).cropped(kFrame);
    const ImageRenderer renderer;
    std::vector<std::uint8_t> out(std::size_t(kW) * kH * 4);
    // The recipe is built per frame, as the renderer does.
    measure(
        state,
        [&] {
            const Image effected
                = engine->render(input, RenderContext(1.0, {kW, kH}, defaults)).cropped(input.extent());
            renderer.render(
                effected.compositedOver(background).cropped(kFrame), {0, 0, kW, kH}, out.data(), kW * 4);
        },
        out);
}

void renderTransition(benchmark::State& state, const TransitionEngine* engine)
{
    static const Image from = frame(0), to = frame(1);
    const ImageRenderer renderer;
    std::vector<std::uint8_t> out(std::size_t(kW) * kH * 4);
    measure(
        state,
        [&] {
            const Image mixed = engine->render(from, to, 0.5, {kW, kH}, {}).cropped(kFrame);
            renderer.render(mixed, {0, 0, kW, kH}, out.data(), kW * 4);
        },
        out);
}
} // namespace

int main(int argc, char** argv)
{
    for (const Engine& e : Engines::all())
        benchmark::RegisterBenchmark(("Engine/" + e.id).c_str(), renderEngine, &e)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    for (const TransitionEngine& e : Transitions::engines())
        benchmark::RegisterBenchmark(("Transition/" + e.id).c_str(), renderTransition, &e)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
