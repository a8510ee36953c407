// Composed 1080p frames through the layer stack renderer, rendered to BGRA as the compositor
// does: one fitted clip, a cross dissolve of two clips, a clip with a Gaussian blur of sigma 10,
// and five stacked layers with masks and blend modes. Sources are 8-bit BGRA frames as the
// decoder hands them over. Run pinned to two cores to match the target machine.
#include "model/project.h"
#include "platform/image/filter.h"
#include "platform/image/image_renderer.h"
#include "render/layer_stack_renderer.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <vector>

namespace {

using namespace tx;

constexpr QSize kFrame(1920, 1080);

// A decoded-looking frame: a gradient with some texture, opaque.
Image frame(int w, int h, int seed)
{
    auto pixels = std::make_shared<std::vector<std::uint8_t>>(std::size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = pixels->data() + (std::size_t(y) * w + x) * 4;
            p[0] = std::uint8_t((x + seed) & 255);
            p[1] = std::uint8_t((y * 3 + seed) & 255);
            p[2] = std::uint8_t(((x ^ y) + seed) & 255);
            p[3] = 255;
        }
    return Image::fromBgra(pixels, pixels->data(), w, h, w * 4);
}

struct Scene {
    Project project;
    std::map<QUuid, FrameRenderer::SourceFrame> frames;
    FrameRenderer::Source source() const
    {
        return [this](const QUuid& id) -> std::optional<FrameRenderer::SourceFrame> {
            const auto it = frames.find(id);
            if (it == frames.end())
                return std::nullopt;
            return it->second;
        };
    }
    Clip& add(int track, double start, double duration, QSize source, int seed)
    {
        MediaItem item;
        project.media.append(item);
        Clip c;
        c.mediaID = item.id;
        c.start = start;
        c.duration = duration;
        frames[c.id] = FrameRenderer::SourceFrame {frame(source.width(), source.height(), seed),
            {double(source.width()), double(source.height())}, true};
        project.tracks[track].clips.append(c);
        return project.tracks[track].clips.last();
    }
};

LayerStackRenderer::TransitionHook dissolve()
{
    return [](const QString&, const Image& from, const Image& to, double p, QSize,
               const QMap<QString, double>&) -> std::optional<Image> {
        return Filter::apply(
            "CIDissolveTransition", {{"inputImage", from}, {"inputTargetImage", to}, {"inputTime", p}});
    };
}

ClipLayer::EffectHooks blur()
{
    ClipLayer::EffectHooks hooks;
    hooks.render
        = [](const QString&, const Image& in, const ClipLayer::EffectContext& c) -> std::optional<Image> {
        return in.clampedToExtent().applyingGaussianBlur(c.p.value(QStringLiteral("radius"), 10));
    };
    return hooks;
}

void run(benchmark::State& state, const LayerStackRenderer& renderer, const Scene& scene, double t)
{
    const ImageRenderer pixels;
    std::vector<std::uint8_t> out(std::size_t(kFrame.width()) * kFrame.height() * 4);
    const FrameRenderer::Source source = scene.source();
    for (auto _ : state) {
        const Image picture = renderer.render(scene.project, t, kFrame, source);
        pixels.render(picture, {0, 0, kFrame.width(), kFrame.height()}, out.data(), kFrame.width() * 4);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_FittedClip(benchmark::State& state)
{
    Scene s;
    s.add(2, 0, 10, QSize(1440, 1080), 1); // 4:3, pillarboxed
    run(state, LayerStackRenderer(), s, 1);
}
BENCHMARK(BM_FittedClip)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CrossDissolve(benchmark::State& state)
{
    Scene s;
    s.add(2, 0, 5, kFrame, 1);
    Clip& in = s.add(2, 5, 5, kFrame, 2);
    in.transitionIn = TransitionInstance {{}, QStringLiteral("t.cross-dissolve"), 1, {}};
    run(state, LayerStackRenderer({}, dissolve()), s, 5.5);
}
BENCHMARK(BM_CrossDissolve)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GaussianBlurSigma10(benchmark::State& state)
{
    Scene s;
    Clip& c = s.add(2, 0, 10, kFrame, 1);
    EffectInstance fx;
    fx.engine = QStringLiteral("gauss");
    fx.params.insert(QStringLiteral("radius"), Keyframed(10));
    c.effects = {fx};
    run(state, LayerStackRenderer(blur()), s, 1);
}
BENCHMARK(BM_GaussianBlurSigma10)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FiveMaskedBlendedLayers(benchmark::State& state)
{
    Scene s;
    s.project.tracks.append(Project::defaultTracks().front());
    s.project.tracks.append(Project::defaultTracks().front());
    s.project.tracks[3].kind = s.project.tracks[4].kind = TrackKind::video;
    const BlendMode modes[] = {
        BlendMode::normal, BlendMode::screen, BlendMode::multiply, BlendMode::overlay, BlendMode::softLight};
    const int tracks[] = {2, 1, 0, 3, 4};
    for (int i = 0; i < 5; ++i) {
        Clip& c = s.add(tracks[i], 0, 10, kFrame, i * 40);
        c.blend = modes[i];
        if (i > 0) {
            c.mask.enabled = true;
            c.mask.shape = i % 2 ? MaskSettings::Shape::ellipse : MaskSettings::Shape::rectangle;
            c.mask.feather = 20;
            c.mask.corner = i == 4 ? std::optional<double>(40) : std::nullopt;
        }
    }
    run(state, LayerStackRenderer(), s, 1);
}
BENCHMARK(BM_FiveMaskedBlendedLayers)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
