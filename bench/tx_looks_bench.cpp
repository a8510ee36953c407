// Frame rates of the look tools' engines on a 1920 × 1080 output frame, drawn into BGRA as the
// frame renderer does: the blur fill ("Blur Fill" preset values) behind a phone picture of 608 ×
// 1080 fitted in the middle (target 60 fps), and "rt.skin" at its defaults on a full frame whose
// face (about 380 px wide) is already in the face cache (target 30 fps). Run with
// `taskset -c 0,1` for the two-core figures.
#include "effects/engines.h"
#include "frame_measure.h"
#include "platform/image/colour_chain.h"
#include "platform/image/image.h"
#include "platform/image/image_renderer.h"
#include "platform/image/work_pool.h"
#include "platform/vision/rt_face_cache.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdint>
#include <vector>

using namespace tx;

namespace {

constexpr int kW = 1920, kH = 1080;

// Opaque BGRA with gradients and a skin-toned oval, so the kernels see texture and skin. `marked`
// says so to the image layer, as the frame renderer does for a video frame whose alphas are all 255.
Image picture(int w, int h, bool marked = false)
{
    auto bytes = std::make_shared<std::vector<std::uint8_t>>(std::size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = bytes->data() + (std::size_t(y) * w + x) * 4;
            const double dx = (x - w / 2.0) / 200, dy = (y - h / 2.0) / 260;
            const bool skin = dx * dx + dy * dy < 1;
            p[0] = std::uint8_t(skin ? 120 + (x * 7 + y * 3) % 16 : x * 255 / w);
            p[1] = std::uint8_t(skin ? 150 : y * 255 / h);
            p[2] = std::uint8_t(skin ? 205 : ((x / 64 + y / 64) % 2 ? 220 : 40));
            p[3] = 255;
        }
    return Image::fromBgra(
        std::shared_ptr<const void>(bytes, bytes->data()), bytes->data(), w, h, w * 4, marked);
}

// One face in the middle of the frame, in the landmarker's bitmap pixels (720 × 405, y up).
class OneFace : public FaceLandmarker {
public:
    std::vector<FaceObservation> detect(const RgbaBitmap& b) override
    {
        const double cx = b.width / 2.0, cy = b.height / 2.0, s = b.width / 1920.0;
        FaceObservation o;
        o.confidence = 0.9;
        o.box = {(cx - 190 * s) / b.width, (cy - 250 * s) / b.height, 380 * s / b.width, 500 * s / b.height};
        RTFace& f = o.landmarks;
        for (int i = 0; i <= 16; ++i) {
            const double a = M_PI + i * M_PI / 16;
            f.contour.push_back({cx + 190 * s * std::cos(a), cy + 60 * s + 300 * s * std::sin(a)});
        }
        const auto oval = [&](double x, double y, double rx, double ry, int n) {
            Points p;
            for (int i = 0; i < n; ++i)
                p.push_back(
                    {x + rx * s * std::cos(2 * M_PI * i / n), y + ry * s * std::sin(2 * M_PI * i / n)});
            return p;
        };
        f.leftEye = oval(cx - 80 * s, cy + 60 * s, 35, 14, 6);
        f.rightEye = oval(cx + 80 * s, cy + 60 * s, 35, 14, 6);
        f.leftBrow = {{cx - 120 * s, cy + 100 * s}, {cx - 40 * s, cy + 110 * s}};
        f.rightBrow = {{cx + 40 * s, cy + 110 * s}, {cx + 120 * s, cy + 100 * s}};
        f.outerLips = oval(cx, cy - 110 * s, 70, 25, 12);
        f.innerLips = oval(cx, cy - 110 * s, 50, 10, 8);
        return {o};
    }
};

void BM_BlurFill1080p(benchmark::State& state)
{
    const Engine* e = Engines::find("blurfill");
    const Image phone = picture(608, 1080).transformed(AffineTransform::translation((kW - 608) / 2.0, 0));
    const RenderContext c(0, {kW, kH}, {{"style", 0}, {"blur", 40}, {"dark", 0.3}});
    std::vector<std::uint8_t> out(std::size_t(kW) * kH * 4);
    const ImageRenderer renderer;
    bench::measureFrames(state, [&] {
        const Image filled = e->render(phone, c).cropped({0, 0, kW, kH});
        renderer.render(filled, {0, 0, kW, kH}, out.data(), kW * 4);
        benchmark::DoNotOptimize(out.data());
    });
}
BENCHMARK(BM_BlurFill1080p)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SkinCachedFace1080p(benchmark::State& state)
{
    RTFaceCache::shared().setLandmarker(std::make_shared<OneFace>());
    const Engine* e = Engines::find("rt.skin");
    const Image frame = picture(kW, kH, true);
    const RenderContext c(0.5, {kW, kH}, {}, QUuid::createUuid(), 1.0);
    std::vector<std::uint8_t> out(std::size_t(kW) * kH * 4);
    const ImageRenderer renderer;
    state.SetLabel(
        std::to_string(
            e->render(frame, c).isNull() ? 0 : RTFaceCache::shared().faces(frame, c.mediaID, 1.0).size())
        + " face");
    bench::measureFrames(state, [&] {
        renderer.render(e->render(frame, c), {0, 0, kW, kH}, out.data(), kW * 4);
        benchmark::DoNotOptimize(out.data());
    });
}
BENCHMARK(BM_SkinCachedFace1080p)->Unit(benchmark::kMillisecond)->UseRealTime();

// A colour look of N colour stages (the first N of kLookStages: kinds of colour effect the looks
// library chains that a table holds; its split tones, vibrance and lifts it never does) over a full 1080p
// video frame, drawn into BGRA: "static", the same settings on every frame, read through its colour table
// where the chain has one; "keyframed", one setting moving every frame, so a chain with a table bakes a new
// one on each; "direct", the static look behind a colour stage with no key, which no table ever holds, so
// every stage runs at every pixel. The label gives the chain's stages (direct's with the one with no key) and
// whether it reads a table.
struct LookStage {
    const char* engine;
    RenderContext::Params p;
};
const LookStage kLookStages[] = {{"basic", {{"s", 1.2}, {"c", 1.1}}}, {"hue", {{"deg", 10}}},
    {"fade", {{"black", 0.05}}}, {"temp", {{"k", 5600}}}, {"curve", {{"amt", 0.1}}},
    {"exposure", {{"ev", 0.3}}}, {"tint", {{"h", 34}, {"amt", 0.3}}}, {"basic", {{"b", 0.03}}},
    {"temp", {{"k", 6200}, {"tint", 6}}}, {"curve", {{"amt", 0.06}}},
    {"fade", {{"black", 0.03}, {"white", 0.97}}}, {"exposure", {{"ev", -0.2}}}};

enum LookMode { kStaticLook, kKeyframedLook, kDirectLook };

Image colourLook(const Image& frame, int stages, LookMode mode, int frameNumber)
{
    Image out = frame;
    if (mode == kDirectLook)
        out = colourStaged(out, out.extent(), [](ColourPlanes&, int) {});
    for (int i = 0; i < stages; ++i) {
        const LookStage& s = kLookStages[i];
        RenderContext::Params p = s.p;
        if (i == 0 && mode == kKeyframedLook)
            p["s"] += 1e-4 * (frameNumber % 1000); // a saturation ramp: every frame differs
        out = Engines::find(s.engine)->render(out, RenderContext(0, {kW, kH}, std::move(p)));
    }
    return out;
}

void BM_ColourLook1080p(benchmark::State& state)
{
    const int stages = int(state.range(0));
    const auto mode = LookMode(state.range(1));
    const Image frame = picture(kW, kH, true);
    const Image first = colourLook(frame, stages, mode, 0);
    const char* modeName = mode == kStaticLook ? "static" : mode == kKeyframedLook ? "keyframed" : "direct";
    state.SetLabel(std::string(modeName) + ", " + std::to_string(colourStageCount(first)) + " stages, "
        + (colourTableOf(first) ? "table" : "no table"));
    std::vector<std::uint8_t> out(std::size_t(kW) * kH * 4);
    const ImageRenderer renderer;
    int frameNumber = 1;
    bench::measureFrames(state, [&] {
        renderer.render(colourLook(frame, stages, mode, frameNumber++), {0, 0, kW, kH}, out.data(), kW * 4);
        benchmark::DoNotOptimize(out.data());
    });
}
BENCHMARK(BM_ColourLook1080p)
    ->ArgNames({"stages", "mode"})
    ->ArgsProduct({{4, 6, 8, 10, 12}, {kStaticLook, kKeyframedLook, kDirectLook}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
