// The layer stack the effects speed guard times beside the effects: the five-layer scene of the
// layer benchmark (bench/render_layers_bench.cpp, "FiveMaskedBlendedLayers"): five video tracks,
// bottom up an opaque full-frame clip in normal mode, then four clips with still feathered masks
// (ellipse, rectangle, rounded rectangle) in the screen, multiply, overlay and soft light modes,
// composed by the layer stack renderer and drawn into BGRA. The pictures are the effects workload's
// decoded frames rather than frames of H.264 files, so the guard needs no ffmpeg program; the
// composition is the same work.
#pragma once

#include "effects_workload.h"

#include "model/project.h"
#include "render/layer_stack_renderer.h"

#include <QSize>
#include <QUuid>
#include <map>
#include <memory>

namespace tx::workload {

inline Job fiveMaskedLayersJob()
{
    struct Scene {
        Project project;
        std::map<QUuid, FrameRenderer::SourceFrame> frames;
        LayerStackRenderer renderer;
        ImageRenderer pixels;
        std::vector<std::uint8_t> out = std::vector<std::uint8_t>(std::size_t(kWidth) * kHeight * 4);
    };
    const auto scene = std::make_shared<Scene>();
    Project& project = scene->project;
    project.tracks = {};
    for (int i = 0; i < 5; ++i)
        project.tracks.append(Project::defaultTracks().front());
    const BlendMode modes[] = {
        BlendMode::normal, BlendMode::screen, BlendMode::multiply, BlendMode::overlay, BlendMode::softLight};
    for (int i = 0; i < 5; ++i) {
        MediaItem item;
        project.media.append(item);
        Clip c;
        c.mediaID = item.id;
        c.start = 0;
        c.duration = 10;
        c.blend = modes[i];
        if (i > 0) {
            c.mask.enabled = true;
            c.mask.shape = i % 2 ? MaskSettings::Shape::ellipse : MaskSettings::Shape::rectangle;
            c.mask.cx = Keyframed(0.3 + 0.1 * i);
            c.mask.feather = 20;
            c.mask.corner = i == 4 ? std::optional<double>(40) : std::nullopt;
        }
        scene->frames[c.id]
            = FrameRenderer::SourceFrame {decodedFrame(i), {double(kWidth), double(kHeight)}, true};
        project.tracks[4 - i].clips.append(c);
    }
    return {
        "Stack/five-masked-layers", [scene] {
            const FrameRenderer::Source source
                = [&frames = scene->frames](const QUuid& id) -> std::optional<FrameRenderer::SourceFrame> {
                const auto it = frames.find(id);
                if (it == frames.end())
                    return std::nullopt;
                return it->second;
            };
            const Image picture = scene->renderer.render(scene->project, 1, QSize(kWidth, kHeight), source);
            scene->pixels.render(picture, {0, 0, kWidth, kHeight}, scene->out.data(), kWidth * 4);
        }};
}

} // namespace tx::workload
