// How the frames of a composition are made: frame duration, render size, the instructions that
// cover its time, and the factory of the custom compositor that draws each frame.
#pragma once

#include "platform/image/yuv420_rows.h"
#include "platform/media/media_time.h"
#include "platform/media/video_composition_instruction.h"

#include <QSize>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tx {

class VideoCompositor;

struct VideoComposition {
    MediaTime frameDuration {1, 30};
    QSize renderSize;
    std::vector<std::shared_ptr<const VideoCompositionInstruction>> instructions;
    std::function<std::shared_ptr<VideoCompositor>()> customVideoCompositorFactory;
    // The matrix of the 8-bit 4:2:0 planes of the encoder the frames go to, which a compositor may
    // draw them into straight away (VideoRenderContext::drawnPlanes); none: BGRA only.
    std::optional<YuvMatrix> drawnPlanes;

    // The instruction in force at t (the first whose range holds it), or null.
    std::shared_ptr<const VideoCompositionInstruction> instructionAt(MediaTime t) const
    {
        for (const auto& i : instructions)
            if (i && i->timeRange.containsTime(t))
                return i;
        return nullptr;
    }
};

} // namespace tx
