// Composed 1080p frames through the layer stack renderer, rendered to BGRA as the compositor
// does: one fitted clip, a cross dissolve of two clips, a clip with a Gaussian blur of sigma 10,
// and five stacked layers with masks and blend modes. Sources are frames decoded from H.264 files,
// 8-bit BGRA as the decoder hands them over. Run pinned to two cores to match the target machine.
#include "bench_main.h"
#include "bench_support.h"
#include "model/project.h"
#include "platform/image/filter.h"
#include "platform/image/image_renderer.h"
#include "platform/media/asset.h"
#include "platform/media/image_generator.h"
#include "render/effect_hooks.h"
#include "render/layer_stack_renderer.h"
#include "render_workloads.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <benchmark/benchmark.h>
#include <ctime>
#include <vector>

namespace {

using namespace tx;

constexpr QSize kFrame(1920, 1080);

// A frame decoded from an H.264 file that the ffmpeg program makes from a lavfi source, as the
// decoder hands frames to the compositor (8-bit BGRA, opaque).
Image decodedFrame(const QString& lavfi, QSize size, double t)
{
    const QString path = bench::mediaDir().filePath(
        QStringLiteral("%1x%2_%3.mp4").arg(size.width()).arg(size.height()).arg(qHash(lavfi)));
    if (!QFileInfo::exists(path)
        && !bench::runFfmpeg(
            {"-f", "lavfi", "-i",
                QStringLiteral("%1=size=%2x%3:rate=30").arg(lavfi).arg(size.width()).arg(size.height()), "-t",
                "2", "-c:v", "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", path},
            120000))
        return {};
    ImageGenerator generator(Asset::make(path));
    auto picture = std::make_shared<QImage>(generator.copyImage(MediaTime(std::int64_t(t * 30), 30)));
    if (picture->isNull())
        return {};
    return Image::fromBgra(
        picture, picture->constBits(), picture->width(), picture->height(), int(picture->bytesPerLine()));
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
    bool ok = true;
    Clip& add(int track, double start, double duration, QSize source, const QString& lavfi, double at = 0.5)
    {
        MediaItem item;
        project.media.append(item);
        Clip c;
        c.mediaID = item.id;
        c.start = start;
        c.duration = duration;
        const Image picture = decodedFrame(lavfi, source, at);
        ok = ok && !picture.isNull();
        frames[c.id]
            = FrameRenderer::SourceFrame {picture, {double(source.width()), double(source.height())}, true};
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

double processCpuSeconds()
{
    timespec ts {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// t: the composition time drawn; it moves on by `step` seconds every frame when step is not 0.
void run(benchmark::State& state, const LayerStackRenderer& renderer, const Scene& scene, double t,
    double step = 0)
{
    const ImageRenderer pixels;
    std::vector<std::uint8_t> out(std::size_t(kFrame.width()) * kFrame.height() * 4);
    if (!scene.ok) {
        state.SkipWithError("the ffmpeg program could not make or the decoder read the source video");
        return;
    }
    const FrameRenderer::Source source = scene.source();
    const double cpu0 = processCpuSeconds();
    for (auto _ : state) {
        const Image picture = renderer.render(scene.project, t, kFrame, source);
        pixels.render(picture, {0, 0, kFrame.width(), kFrame.height()}, out.data(), kFrame.width() * 4);
        benchmark::DoNotOptimize(out.data());
        t += step;
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    // CPU time of every thread per frame: on a shared machine the wall clock also counts the
    // time other programs held the two cores.
    state.counters["cpu_ms"]
        = (processCpuSeconds() - cpu0) * 1000 / double(std::max<std::int64_t>(state.iterations(), 1));
}

void BM_FittedClip(benchmark::State& state)
{
    Scene s;
    s.add(2, 0, 10, QSize(1440, 1080), "testsrc2"); // 4:3, pillarboxed
    run(state, LayerStackRenderer(), s, 1);
}
BENCHMARK(BM_FittedClip)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CrossDissolve(benchmark::State& state)
{
    Scene s;
    s.add(2, 0, 5, kFrame, "testsrc2");
    Clip& in = s.add(2, 5, 5, kFrame, "mandelbrot");
    in.transitionIn = TransitionInstance {{}, QStringLiteral("t.cross-dissolve"), 1, {}};
    run(state, LayerStackRenderer({}, dissolve()), s, 5.5);
}
BENCHMARK(BM_CrossDissolve)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GaussianBlurSigma10(benchmark::State& state)
{
    Scene s;
    Clip& c = s.add(2, 0, 10, kFrame, "testsrc2");
    EffectInstance fx;
    fx.engine = QStringLiteral("gauss");
    fx.params.insert(QStringLiteral("r"), Keyframed(10));
    c.effects = {fx};
    run(state, LayerStackRenderer(effectHooks()), s, 1);
}
BENCHMARK(BM_GaussianBlurSigma10)->Unit(benchmark::kMillisecond)->UseRealTime();

// The frame the live preview benchmark plays: a half-size picture in picture over a full-frame
// clip, one catalogue effect on each.
void BM_PictureInPictureOneEffectPerClip(benchmark::State& state)
{
    Scene s;
    auto effect = [](const char* engine, const char* key, double value) {
        EffectInstance fx;
        fx.engine = QString::fromLatin1(engine);
        fx.params.insert(QString::fromLatin1(key), Keyframed(value));
        return fx;
    };
    Clip& under = s.add(2, 0, 10, kFrame, "mandelbrot");
    under.effects = {effect("exposure", "ev", 0.5)};
    Clip& top = s.add(1, 0, 10, kFrame, "testsrc2");
    top.transform.scale = Keyframed(0.5);
    top.transform.x = Keyframed(400);
    top.transform.y = Keyframed(200);
    top.effects = {effect("basic", "s", 1.4)};
    run(state, LayerStackRenderer(effectHooks()), s, 1);
}
BENCHMARK(BM_PictureInPictureOneEffectPerClip)->Unit(benchmark::kMillisecond)->UseRealTime();

// The export workload's graded frame: a colour grade and a box blur of radius 3 on a full-frame
// clip.
void BM_GradeAndBoxBlur(benchmark::State& state)
{
    Scene s;
    Clip& c = s.add(2, 0, 10, kFrame, "testsrc2");
    c.effects = bench::gradeAndBoxBlur();
    run(state, LayerStackRenderer(effectHooks()), s, 1);
}
BENCHMARK(BM_GradeAndBoxBlur)->Unit(benchmark::kMillisecond)->UseRealTime();

// The export workload's frame: a 640×360 clip, fitted and then scaled to a third, 40 px from the
// bottom-right corner of a full-frame clip.
void BM_SmallPictureInPicture(benchmark::State& state)
{
    Scene s;
    s.add(2, 0, 10, kFrame, "testsrc2");
    Clip& small = s.add(1, 0, 10, QSize(640, 360), "mandelbrot");
    small.transform.scale = Keyframed(1.0 / 3.0);
    small.transform.x = Keyframed(960 - 320 - 40);
    small.transform.y = Keyframed(-(540 - 180 - 40));
    run(state, LayerStackRenderer(), s, 1);
}
BENCHMARK(BM_SmallPictureInPicture)->Unit(benchmark::kMillisecond)->UseRealTime();

// Five video tracks, bottom up: an opaque full-frame clip in normal mode, then four clips with
// feathered masks (ellipse, rectangle, rounded rectangle) in four blend modes. With `moving`, every
// mask slides across the frame, keyed at both ends of the clip, so each frame has new masks.
Scene fiveMaskedLayers(bool moving)
{
    Scene s;
    s.project.tracks = {};
    for (int i = 0; i < 5; ++i)
        s.project.tracks.append(Project::defaultTracks().front());
    const BlendMode modes[] = {
        BlendMode::normal, BlendMode::screen, BlendMode::multiply, BlendMode::overlay, BlendMode::softLight};
    const char* sources[] = {"testsrc2", "mandelbrot", "smptehdbars", "testsrc", "rgbtestsrc"};
    for (int i = 0; i < 5; ++i) {
        Clip& c = s.add(4 - i, 0, 10, kFrame, sources[i], 0.2 * i);
        c.blend = modes[i];
        if (i > 0) {
            c.mask.enabled = true;
            c.mask.shape = i % 2 ? MaskSettings::Shape::ellipse : MaskSettings::Shape::rectangle;
            c.mask.cx = Keyframed(0.3 + 0.1 * i);
            if (moving) {
                c.mask.cx.setKey(0, 0.2 + 0.1 * i);
                c.mask.cx.setKey(10, 0.4 + 0.1 * i);
            }
            c.mask.feather = 20;
            c.mask.corner = i == 4 ? std::optional<double>(40) : std::nullopt;
        }
    }
    return s;
}

void BM_FiveMaskedBlendedLayers(benchmark::State& state)
{
    run(state, LayerStackRenderer(), fiveMaskedLayers(false), 1);
}
BENCHMARK(BM_FiveMaskedBlendedLayers)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same with masks that move every frame: each one is drawn afresh.
void BM_FiveLayersMovingMasks(benchmark::State& state)
{
    run(state, LayerStackRenderer(), fiveMaskedLayers(true), 1, 1e-4);
}
BENCHMARK(BM_FiveLayersMovingMasks)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return tx::bench::runInApplication<QGuiApplication>(argc, argv);
}
