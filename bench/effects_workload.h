// The frames the effects benchmark and the effects speed guard time: every video effect engine at
// its defaults on a 1920 × 1080 frame, drawn the way the frame renderer applies an effect (a decoded
// BGRA frame, the engine, its output cropped to the input's extent, over the background), and every
// transition engine at its defaults half-way (progress 0.5) between two decoded frames, its output
// cropped to the frame; besides them colour looks of several engines, the blur fill behind a
// portrait picture and the skin smoothing of one face. The recipe is built for every frame, as the
// renderer does.
#pragma once

#include "effects/engines.h"
#include "effects/retouch.h"
#include "effects/transitions.h"
#include "platform/image/image.h"
#include "platform/image/image_renderer.h"

#include <cmath>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace tx::workload {

constexpr int kWidth = 1920, kHeight = 1080;

// A decoded picture of any size: opaque BGRA with gradients and edges so that no engine sees a flat
// picture, marked opaque (`marked`) as the frame renderer marks a video frame whose alphas are all
// 255. The checks of another variant are offset, so that a transition's two sides differ everywhere.
inline Image decodedPicture(int width, int height, int variant = 0, bool marked = true)
{
    auto bytes = std::make_shared<std::vector<std::uint8_t>>(std::size_t(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = bytes->data() + (std::size_t(y) * width + x) * 4;
            p[0] = std::uint8_t(x * 255 / width);
            p[1] = std::uint8_t(y * 255 / height);
            p[2] = std::uint8_t(((x / 64 + y / 64 + variant) % 2) ? 220 : 40);
            p[3] = 255;
        }
    return Image::fromBgra(
        std::shared_ptr<const void>(bytes, bytes->data()), bytes->data(), width, height, width * 4, marked);
}

// A decoded 1080p frame.
inline Image decodedFrame(int variant)
{
    return decodedPicture(kWidth, kHeight, variant);
}

// A face about 380 px wide in the middle of the frame, its landmarks as a detector gives them
// (picture pixels, y up).
inline RTFace workloadFace()
{
    const auto at = [](double x, double y) {
        return ImagePoint {kWidth / 2.0 + 3.8 * x, kHeight / 2.0 + 3.8 * y};
    };
    RTFace f;
    f.box = {kWidth / 2.0 - 190, kHeight / 2.0 - 247, 380, 494};
    for (int i = 0; i <= 12; ++i) {
        const double a = std::numbers::pi * (1 + i / 12.0);
        f.contour.push_back(at(50 * std::cos(a), 15 + 80 * std::sin(a)));
    }
    f.leftEye = {at(-35, 15), at(-25, 20), at(-15, 15), at(-25, 10)};
    f.rightEye = {at(15, 15), at(25, 20), at(35, 15), at(25, 10)};
    f.leftBrow = {at(-40, 30), at(-15, 33)};
    f.rightBrow = {at(15, 33), at(40, 30)};
    f.outerLips = {at(-20, -35), at(0, -27), at(20, -35), at(0, -43)};
    f.innerLips = {at(-12, -35), at(0, -32), at(12, -35), at(0, -38)};
    return f;
}

// One named piece of work: "Engine/<id>" or "Transition/<id>"; draw() renders one frame into the
// frame's bytes.
struct Job {
    std::string name;
    std::function<void()> draw;
};

// Every engine, then the colour looks, then every transition, in catalogue order. The jobs share
// their pictures and output bytes; run them one at a time.
inline std::vector<Job> effectJobs()
{
    struct Shared {
        Image from = decodedFrame(0), to = decodedFrame(1);
        Image background = Image::color({0, 0, 0, 1}).cropped({0, 0, double(kWidth), double(kHeight)});
        std::vector<std::uint8_t> out = std::vector<std::uint8_t>(std::size_t(kWidth) * kHeight * 4);
        ImageRenderer renderer;
    };
    const auto shared = std::make_shared<Shared>();
    const ImageRect frame {0, 0, double(kWidth), double(kHeight)};
    std::vector<Job> jobs;
    for (const Engine& e : Engines::all())
        jobs.push_back(
            {"Engine/" + e.id, [shared, frame, engine = &e] {
                 const RenderContext c(
                     1.0, {double(kWidth), double(kHeight)}, withDefaults({}, engine->params));
                 const Image effected = engine->render(shared->from, c).cropped(shared->from.extent());
                 shared->renderer.render(effected.compositedOver(shared->background).cropped(frame),
                     {0, 0, kWidth, kHeight}, shared->out.data(), kWidth * 4);
             }});
    // Colour looks as users dress a clip: engines of one layer at their defaults applied in turn,
    // each output cropped to the input's extent as the clip layer does.
    static const std::vector<std::vector<std::string>> looks {{"splittone", "curve", "vibrance"},
        {"splittone", "curve", "vignette"}, {"lgg", "basic", "photofx"}, {"temp", "splittone", "tint"}};
    for (const std::vector<std::string>& look : looks) {
        std::string name = "Look";
        std::vector<const Engine*> chain;
        for (const std::string& id : look) {
            name += (chain.empty() ? "/" : "+") + id;
            if (const Engine* e = Engines::find(id))
                chain.push_back(e);
        }
        jobs.push_back({name, [shared, frame, chain] {
                            Image current = shared->from;
                            for (const Engine* e : chain) {
                                const RenderContext c(
                                    1.0, {double(kWidth), double(kHeight)}, withDefaults({}, e->params));
                                current = e->render(current, c).cropped(current.extent());
                            }
                            shared->renderer.render(current.compositedOver(shared->background).cropped(frame),
                                {0, 0, kWidth, kHeight}, shared->out.data(), kWidth * 4);
                        }});
    }
    // The blur fill where it has work: a portrait picture (608 × 1080, centred) fitted into the
    // landscape frame, the bars beside it filled, the output kept on the frame.
    if (const Engine* fill = Engines::find("blurfill"))
        jobs.push_back({"Look/blurfill-portrait",
            [shared, frame, fill] {
                const Image portrait = shared->from.cropped({656, 0, 608, double(kHeight)});
                const RenderContext c(1.0, {double(kWidth), double(kHeight)}, withDefaults({}, fill->params));
                shared->renderer.render(
                    fill->render(portrait, c).compositedOver(shared->background).cropped(frame),
                    {0, 0, kWidth, kHeight}, shared->out.data(), kWidth * 4);
            }});
    // Skin smoothing where it has work: the face of workloadFace() at the engine's defaults, as the
    // engine draws it once the face cache knows the frame's face.
    if (const Engine* skin = Engines::find("rt.skin"))
        jobs.push_back({"Look/rt.skin-face",
            [shared, frame, skin] {
                const RenderContext c(1.0, {double(kWidth), double(kHeight)}, withDefaults({}, skin->params));
                const Image smoothed
                    = Retouch::skin(shared->from, {workloadFace()}, c.v("amt"), c.v("tex"), c.v("blem"));
                shared->renderer.render(smoothed.compositedOver(shared->background).cropped(frame),
                    {0, 0, kWidth, kHeight}, shared->out.data(), kWidth * 4);
            }});
    for (const TransitionEngine& e : Transitions::engines())
        jobs.push_back(
            {"Transition/" + e.id, [shared, frame, engine = &e] {
                 const Image mixed
                     = engine->render(shared->from, shared->to, 0.5, {double(kWidth), double(kHeight)}, {})
                           .cropped(frame);
                 shared->renderer.render(mixed, {0, 0, kWidth, kHeight}, shared->out.data(), kWidth * 4);
             }});
    return jobs;
}

// Processor time of the whole process (every thread), in seconds.
inline double processCpuSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

} // namespace tx::workload
