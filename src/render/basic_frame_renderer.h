// The smallest real frame renderer: the project's background colour with the topmost visible
// video clip that has a source frame at the time laid over it, fitted into the frame (aspect kept,
// centred). Effects, transforms, transitions, titles and blending are not drawn.
#pragma once

#include "render/frame_renderer.h"

namespace tx {

class BasicFrameRenderer : public FrameRenderer {
public:
    Image render(const Project& project, double t, QSize size, const Source& source) const override;
};

} // namespace tx
