// Two more jobs the effects speed guard times beside the effects and the layer stack:
//
// - "Look/blurfill-phone": the blur fill at the values of the "Blur Fill" preset behind a phone
//   picture of 608 × 1080 of its own, moved to the middle of the 1080p frame, as the look tools'
//   benchmark (bench/tx_looks_bench.cpp) draws it.
// - "Edit/dressed-three-frames": three frames of a dressed edit drawn the way an export draws them:
//   the frame renderer the export installs (the layer stack renderer with the effect and transition
//   hooks) renders the project at a time, and the recipe is drawn into the encoder's 8-bit 4:2:0
//   planes (ImageRenderer::renderYuv420), as an export to H.264 draws it. Two 1080p clips on the
//   main track, each under a three-engine colour look (split tone and a contrast curve, then
//   vibrance or a vignette), the second dissolving in from the first over a second, a title over
//   both. The frames lie before, inside and after the dissolve, so the figure is for the three
//   together. The pictures are the effects workload's decoded frames, so the guard needs no ffmpeg
//   program and no files.
// - "Edit/mixed-sources": one frame of an edit of sources of several sizes, drawn the same way: a
//   4K clip under a colour look scaled down into the 1080p frame, a phone's portrait picture
//   (1080 × 1920) turned a quarter and shrunk into a picture in picture, and a 720p clip fitted
//   to the frame (scaled up by half again), then halved and moved into a corner, over them both in
//   the screen mode.
#pragma once

#include "effects_workload.h"

#include "model/project.h"
#include "platform/image/yuv420_rows.h"
#include "render/effect_hooks.h"
#include "render/layer_stack_renderer.h"
#include "render/transition_hook.h"

#include <QSize>
#include <QUuid>
#include <map>
#include <memory>
#include <vector>

namespace tx::workload {

inline Job blurFillPhoneJob()
{
    struct Scene {
        Image phone;
        std::vector<std::uint8_t> out = std::vector<std::uint8_t>(std::size_t(kWidth) * kHeight * 4);
        ImageRenderer renderer;
    };
    const auto scene = std::make_shared<Scene>();
    constexpr int kPhoneW = 608;
    auto bytes = std::make_shared<std::vector<std::uint8_t>>(std::size_t(kPhoneW) * kHeight * 4);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kPhoneW; ++x) {
            std::uint8_t* p = bytes->data() + (std::size_t(y) * kPhoneW + x) * 4;
            p[0] = std::uint8_t(x * 255 / kPhoneW);
            p[1] = std::uint8_t(y * 255 / kHeight);
            p[2] = std::uint8_t((x / 64 + y / 64) % 2 ? 220 : 40);
            p[3] = 255;
        }
    scene->phone = Image::fromBgra(
        std::shared_ptr<const void>(bytes, bytes->data()), bytes->data(), kPhoneW, kHeight, kPhoneW * 4)
                       .transformed(AffineTransform::translation((kWidth - kPhoneW) / 2.0, 0));
    const Engine* fill = Engines::find("blurfill");
    return {"Look/blurfill-phone", [scene, fill] {
                if (!fill)
                    return;
                // The "Blur Fill" preset (frame.blur-fill).
                const RenderContext c(
                    0, {double(kWidth), double(kHeight)}, {{"style", 0}, {"blur", 40}, {"dark", 0.3}});
                scene->renderer.render(fill->render(scene->phone, c).cropped({0, 0, kWidth, kHeight}),
                    {0, 0, kWidth, kHeight}, scene->out.data(), kWidth * 4);
            }};
}

// A 1080p frame's 8-bit 4:2:0 planes, as an export's encoder takes them.
struct EncoderPlanes {
    std::vector<std::uint8_t> y = std::vector<std::uint8_t>(std::size_t(kWidth) * kHeight);
    std::vector<std::uint8_t> u = std::vector<std::uint8_t>(std::size_t(kWidth / 2) * (kHeight / 2));
    std::vector<std::uint8_t> v = std::vector<std::uint8_t>(std::size_t(kWidth / 2) * (kHeight / 2));
    Yuv420Planes planes() { return {{y.data(), u.data(), v.data()}, {kWidth, kWidth / 2, kWidth / 2}}; }
};

inline Job dressedEditJob()
{
    struct Scene {
        Project project;
        std::map<QUuid, FrameRenderer::SourceFrame> frames;
        LayerStackRenderer renderer {effectHooks(), transitionHook()};
        ImageRenderer pixels;
        EncoderPlanes out;
    };
    const auto scene = std::make_shared<Scene>();
    Project& p = scene->project;
    p.settings.width = kWidth;
    p.settings.height = kHeight;
    p.settings.fps = 30;
    const auto effect = [](const char* engine, QMap<QString, Keyframed> params) {
        EffectInstance e;
        e.engine = QString::fromUtf8(engine);
        e.params = std::move(params);
        return e;
    };
    for (int i = 0; i < 2; ++i) {
        MediaItem m;
        m.duration = 11; // a second past the clip, for the dissolve out of it
        m.hasVideo = true;
        m.size = {double(kWidth), double(kHeight)};
        p.media.append(m);
        Clip c;
        c.mediaID = m.id;
        c.start = 10 * i;
        c.duration = 10;
        if (i == 1)
            c.transitionIn
                = TransitionInstance {QStringLiteral("t.cross-dissolve"), QStringLiteral("dissolve"), 1, {}};
        c.effects
            = {effect("splittone", {{"amt", Keyframed(0.3)}}), effect("curve", {{"amt", Keyframed(0.1)}}),
                i % 2 ? effect("vignette", {}) : effect("vibrance", {{"a", Keyframed(0.3)}})};
        scene->frames[c.id]
            = FrameRenderer::SourceFrame {decodedFrame(i), {double(kWidth), double(kHeight)}, true};
        p.tracks[2].clips.append(c);
    }
    Clip title;
    title.name = QStringLiteral("Title");
    title.kind = Clip::ClipKind::title;
    title.start = 5;
    title.duration = 10;
    TitleSettings look;
    look.text = QStringLiteral("A Dressed Edit");
    title.title = look;
    p.tracks[0].clips.append(title);
    return {"Edit/dressed-three-frames", [scene] {
                const FrameRenderer::Source source =
                    [&frames = scene->frames](const QUuid& id) -> std::optional<FrameRenderer::SourceFrame> {
                    const auto it = frames.find(id);
                    if (it == frames.end())
                        return std::nullopt;
                    return it->second;
                };
                for (const double t : {8.0, 10.5, 12.0}) {
                    const Image picture
                        = scene->renderer.render(scene->project, t, QSize(kWidth, kHeight), source);
                    scene->pixels.renderYuv420(
                        picture, {0, 0, kWidth, kHeight}, YuvMatrix::bt709, scene->out.planes());
                }
            }};
}

inline Job mixedSourcesJob()
{
    struct Scene {
        Project project;
        std::map<QUuid, FrameRenderer::SourceFrame> frames;
        LayerStackRenderer renderer {effectHooks(), transitionHook()};
        ImageRenderer pixels;
        EncoderPlanes out;
    };
    const auto scene = std::make_shared<Scene>();
    Project& p = scene->project;
    p.settings.width = kWidth;
    p.settings.height = kHeight;
    p.settings.fps = 30;
    struct Source {
        int width, height, track;
        double scale, rotation, x, y;
        BlendMode blend;
    };
    const Source sources[] = {
        {3840, 2160, 2, 1, 0, 0, 0, BlendMode::normal}, // 4K, scaled into the frame
        {1080, 1920, 1, 0.45, 90, 420, -200, BlendMode::normal}, // a phone's picture, turned
        {1280, 720, 0, 0.5, 0, -480, 270, BlendMode::screen}, // 720p, over both
    };
    for (int i = 0; i < 3; ++i) {
        const Source& s = sources[i];
        MediaItem m;
        m.duration = 10;
        m.hasVideo = true;
        m.size = {double(s.width), double(s.height)};
        p.media.append(m);
        Clip c;
        c.mediaID = m.id;
        c.duration = 10;
        c.blend = s.blend;
        c.transform.scale = Keyframed(s.scale);
        c.transform.rotation = Keyframed(s.rotation);
        c.transform.x = Keyframed(s.x);
        c.transform.y = Keyframed(s.y);
        if (i == 0) {
            EffectInstance look;
            look.engine = QStringLiteral("basic");
            look.params = {{"s", Keyframed(1.2)}, {"c", Keyframed(1.1)}};
            c.effects = {look};
        }
        scene->frames[c.id] = FrameRenderer::SourceFrame {
            decodedPicture(s.width, s.height, i, false), {double(s.width), double(s.height)}, true};
        p.tracks[s.track].clips.append(c);
    }
    return {
        "Edit/mixed-sources", [scene] {
            const FrameRenderer::Source source
                = [&frames = scene->frames](const QUuid& id) -> std::optional<FrameRenderer::SourceFrame> {
                const auto it = frames.find(id);
                if (it == frames.end())
                    return std::nullopt;
                return it->second;
            };
            const Image picture = scene->renderer.render(scene->project, 5, QSize(kWidth, kHeight), source);
            scene->pixels.renderYuv420(
                picture, {0, 0, kWidth, kHeight}, YuvMatrix::bt709, scene->out.planes());
        }};
}

} // namespace tx::workload
