// One 1080p frame of the dressed edit (bench/dressed_edit_bench.cpp) as an export draws it, per kind
// of source under its three-engine colour look (split tone and a contrast curve, then vibrance or a
// vignette): a 1080p picture (a 4K one arrives decoded at that size too), a 720p picture fitted to
// the frame, and a phone's picture stood upright at 608 × 1080 between bars; a 1080p picture
// under the edit's title, and one dissolving into another under a vignette; and a 1080p and a
// 720p picture as a decoder hands them on, with their 4:2:0 samples ("decoded"). Each is drawn the two
// ways an export can: into BGRA and converted to the encoder's 4:2:0 planes ("bgra"), and straight
// into the planes ("yuv"). The figures are processor time per frame over all threads (cpu_ms) and
// frames a second on the wall clock:
//
//   TX_CPU_LEVEL=v3 taskset -c 4,5 build/bench/tx_look_pass_bench
//
// The pictures are made in memory: no ffmpeg program, no files.
#include "bench_main.h"
#include "frame_measure.h"
#include "model/project.h"
#include "platform/image/image_renderer.h"
#include "platform/image/work_pool.h"
#include "platform/image/yuv420_rows.h"
#include "platform/media/pixel_buffer.h"
#include "platform/media/yuv_conversion.h"
#include "render/effect_hooks.h"
#include "render/layer_stack_renderer.h"
#include "render/transition_hook.h"

#include <QGuiApplication>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace {

using namespace tx;

constexpr int kW = 1920, kH = 1080;

// A picture as a decoder hands it on: its 4:2:0 samples, which a look reads instead of its
// bytes (made, as a decoder's are, only if something reads them).
Image decodedSamples(int width, int height)
{
    struct Frame {
        std::vector<std::uint8_t> y, u, v, bytes;
    };
    auto f = std::make_shared<Frame>();
    const int cw = (width + 1) / 2, ch = (height + 1) / 2;
    f->y.resize(std::size_t(width) * height);
    f->u.resize(std::size_t(cw) * ch);
    f->v.resize(f->u.size());
    f->bytes.assign(std::size_t(width) * height * 4, 255);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            f->y[std::size_t(y) * width + x]
                = std::uint8_t(16 + (x * 219 / width + ((x / 64 + y / 64) % 2) * 40) % 220);
    for (int y = 0; y < ch; ++y)
        for (int x = 0; x < cw; ++x) {
            f->u[std::size_t(y) * cw + x] = std::uint8_t(64 + x * 128 / cw);
            f->v[std::size_t(y) * cw + x] = std::uint8_t(64 + y * 128 / ch);
        }
    const std::uint8_t* data[3] = {f->y.data(), f->u.data(), f->v.data()};
    const int stride[3] = {width, cw, cw};
    const YuvSource samples = yuvSource(data, stride, width, height, YuvMatrix::bt709, false);
    return Image::fromDecodedFrame(
        std::shared_ptr<const void>(f, f->bytes.data()), f->bytes.data(), width, height, width * 4, true,
        [] {}, samples);
}

EffectInstance effect(const char* engine, QMap<QString, Keyframed> params)
{
    EffectInstance e;
    e.engine = QString::fromUtf8(engine);
    e.params = std::move(params);
    return e;
}

enum Kind { kHd, kHdVignette, kSd, kPhone, kHdTitle, kHdDissolve, kHdSamples, kSdSamples };

// One clip of the kind under the dressed edit's look, and its source frame as the compositor hands
// it on.
struct Scene {
    Project project;
    std::map<QUuid, FrameRenderer::SourceFrame> frames;
    LayerStackRenderer renderer {effectHooks(), transitionHook()};

    explicit Scene(Kind kind)
    {
        project.settings.width = kW;
        project.settings.height = kH;
        project.settings.fps = 30;
        MediaItem m;
        m.duration = 10;
        m.hasVideo = true;
        Clip c;
        c.duration = 10;
        c.effects
            = {effect("splittone", {{"amt", Keyframed(0.3)}}), effect("curve", {{"amt", Keyframed(0.1)}}),
                kind == kHdVignette ? effect("vignette", {}) : effect("vibrance", {{"a", Keyframed(0.3)}})};
        FrameRenderer::SourceFrame frame;
        frame.opaque = true;
        switch (kind) {
        case kHd:
        case kHdVignette:
        case kHdTitle:
        case kHdDissolve:
            m.size = {kW, kH};
            frame.image = workload::decodedPicture(kW, kH);
            break;
        case kSd:
            m.size = {1280, 720};
            frame.image = workload::decodedPicture(1280, 720);
            break;
        case kHdSamples:
            m.size = {kW, kH};
            frame.image = decodedSamples(kW, kH);
            break;
        case kSdSamples:
            m.size = {1280, 720};
            frame.image = decodedSamples(1280, 720);
            break;
        case kPhone:
            // Stored turned, decoded to fit the frame upright, stood upright by the compositor.
            m.size = {1080, 1920};
            frame.image = workload::decodedPicture(1080, 608).oriented(6);
            break;
        }
        frame.natural = m.size;
        project.media.append(m);
        c.mediaID = m.id;
        frames[c.id] = frame;
        project.tracks[2].clips.append(c);
        if (kind == kHdTitle) {
            Clip t;
            t.name = QStringLiteral("Title");
            t.kind = Clip::ClipKind::title;
            t.duration = 4;
            TitleSettings look;
            look.text = QStringLiteral("A Dressed Edit");
            t.title = look;
            project.tracks[0].clips.append(t);
        }
        if (kind == kHdDissolve) {
            // A second clip under a vignette dissolving in from the first, half-way at the time drawn.
            Clip d = c;
            d.id = QUuid::createUuid();
            d.start = 10;
            d.effects[2] = effect("vignette", {});
            d.transitionIn
                = TransitionInstance {QStringLiteral("t.cross-dissolve"), QStringLiteral("dissolve"), 1, {}};
            c.duration = 10;
            project.tracks[2].clips.last().duration = 10;
            FrameRenderer::SourceFrame second = frame;
            second.image = workload::decodedPicture(kW, kH, 1);
            frames[d.id] = second;
            project.tracks[2].clips.append(d);
        }
    }

    Image draw() const
    {
        const FrameRenderer::Source source
            = [this](const QUuid& id) -> std::optional<FrameRenderer::SourceFrame> {
            const auto it = frames.find(id);
            if (it == frames.end())
                return std::nullopt;
            return it->second;
        };
        const bool dissolving = project.tracks[2].clips.size() > 1;
        return renderer.render(project, dissolving ? 10.5 : 1.0, QSize(kW, kH), source);
    }
};

// The encoder's planes of a 1080p frame.
struct Planes {
    std::vector<std::uint8_t> y = std::vector<std::uint8_t>(std::size_t(kW) * kH);
    std::vector<std::uint8_t> u = std::vector<std::uint8_t>(std::size_t(kW / 2) * (kH / 2));
    std::vector<std::uint8_t> v = std::vector<std::uint8_t>(u.size());
};

void BM_LookPass(benchmark::State& state)
{
    const auto kind = Kind(state.range(0));
    const bool straight = state.range(1) != 0;
    const Scene scene(kind);
    const ImageRenderer renderer;
    PixelBuffer bgra(kW, kH);
    Planes planes;
    std::uint8_t* data[4] = {planes.y.data(), planes.u.data(), planes.v.data(), nullptr};
    const int strides[4] = {kW, kW / 2, kW / 2, 0};
    const Yuv420Planes yuv {{data[0], data[1], data[2]}, {strides[0], strides[1], strides[2]}};
    const auto draw = [&] {
        const Image frame = scene.draw();
        if (straight) {
            renderer.renderYuv420(frame, {0, 0, kW, kH}, YuvMatrix::bt709, yuv);
        } else {
            renderer.render(frame, {0, 0, kW, kH}, bgra.data(), bgra.bytesPerRow());
            bgraToYuv(bgra, YuvLayout::yuv420, YuvMatrix::bt709, data, strides);
        }
        benchmark::DoNotOptimize(planes.y.data());
    };
    const char* names[] = {"1080p", "1080p vignette", "720p fitted", "phone upright", "1080p under a title",
        "1080p dissolving", "1080p decoded", "720p decoded, fitted"};
    state.SetLabel(std::string(names[kind]) + (straight ? ", yuv" : ", bgra"));
    bench::measureFrames(state, draw);
}
BENCHMARK(BM_LookPass)
    ->ArgNames({"kind", "yuv"})
    ->ArgsProduct({{kHd, kHdVignette, kSd, kPhone, kHdTitle, kHdDissolve, kHdSamples, kSdSamples}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return tx::bench::runInApplication<QGuiApplication>(argc, argv);
}
