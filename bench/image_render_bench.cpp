// Frame rates of the image layer at 1920 × 1080, drawn the way the frame renderer builds its
// recipes: background colour cropped to the frame, a decoded BGRA frame fitted into it, and one
// of a blur, a dissolve or a multiply blend. Run with `taskset -c 0,1` for the two-core figures.
#include "platform/image/filter_params.h"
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

// A decoded frame: opaque BGRA with some structure so that nothing is uniform.
Image frame(int w, int h, int seed)
{
    auto bytes = std::make_shared<std::vector<std::uint8_t>>(std::size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = bytes->data() + (std::size_t(y) * w + x) * 4;
            p[0] = std::uint8_t(x * 3 + seed);
            p[1] = std::uint8_t(y * 5 + x / 7);
            p[2] = std::uint8_t((x ^ y) + seed * 11);
            p[3] = 255;
        }
    return Image::fromBgra(std::shared_ptr<const void>(bytes, bytes->data()), bytes->data(), w, h, w * 4);
}

// Aspect fit into the frame, centred.
Image fit(const Image& img)
{
    const ImageRect e = img.extent();
    const double k = std::min(kW / e.width, kH / e.height);
    return img
        .transformed(AffineTransform::translation(-e.x, -e.y)
                         .scaledBy(k, k)
                         .translatedBy((kW - e.width * k) / 2, (kH - e.height * k) / 2))
        .cropped(kFrame);
}

Image background()
{
    return Image::color({0.05, 0.05, 0.08, 1}).cropped(kFrame);
}

// Processor time of the whole process (every thread), seconds.
double processCpuSeconds()
{
    rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec)
        + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

// fps: frames a second on the wall clock. cpu_ms: processor time per frame over all threads,
// which does not depend on other load on the machine.
void renderLoop(benchmark::State& state, const Image& recipe)
{
    const ImageRenderer renderer;
    std::vector<std::uint8_t> out(std::size_t(kW) * kH * 4);
    renderer.render(recipe, {0, 0, kW, kH}, out.data(), kW * 4); // warms the pools
    const double cpu0 = processCpuSeconds();
    for (auto _ : state) {
        renderer.render(recipe, {0, 0, kW, kH}, out.data(), kW * 4);
        benchmark::DoNotOptimize(out.data());
    }
    const double cpu = processCpuSeconds() - cpu0;
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["cpu_ms"] = cpu * 1000 / double(std::max<std::int64_t>(state.iterations(), 1));
    state.counters["cores"] = WorkPool::shared().threadCount() + 1;
}

void PlainLayer(benchmark::State& state)
{
    const Image layer = fit(frame(int(state.range(0)), int(state.range(1)), 1));
    renderLoop(state, layer.compositedOver(background()).cropped(kFrame));
}

void BlurredLayer(benchmark::State& state)
{
    // As an effect: edges clamped so they do not fade, output cropped back to the input's extent.
    const Image layer = fit(frame(1280, 720, 1));
    const Image blurred = layer.clampedToExtent()
                              .applyingFilter("CIGaussianBlur", {{"inputRadius", 10.0}})
                              .cropped(layer.extent());
    renderLoop(state, blurred.compositedOver(background()).cropped(kFrame));
}

void DissolveTwoLayers(benchmark::State& state)
{
    const Image a = fit(frame(1280, 720, 1)), b = fit(frame(1920, 1080, 2));
    const Image mixed
        = a.applyingFilter("CIDissolveTransition", {{"inputTargetImage", b}, {"inputTime", 0.5}})
              .cropped(kFrame);
    renderLoop(state, mixed.compositedOver(background()).cropped(kFrame));
}

void MultiplyLayer(benchmark::State& state)
{
    const Image below = fit(frame(1920, 1080, 2)).compositedOver(background()).cropped(kFrame);
    const Image layer = fit(frame(1280, 720, 1));
    renderLoop(state,
        layer.applyingFilter("CIMultiplyBlendMode", {{"inputBackgroundImage", below}}).cropped(kFrame));
}
} // namespace

BENCHMARK(PlainLayer)->Args({1280, 720})->Args({1920, 1080})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BlurredLayer)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(DissolveTwoLayers)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(MultiplyLayer)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
