// The clip layer's effect and keyer hooks filled from the video effect catalogue: an effect runs
// the engine of its identifier (an identifier not in the catalogue leaves the picture as it is) on
// the values the document holds, which the engine limits to what it can render; full-frame engines
// are cropped to the frame, and the key runs the chroma or luma key kernel.
// The hooks are immutable and called from the render threads.
#pragma once

#include "render/clip_layer.h"

namespace tx {

ClipLayer::EffectHooks effectHooks();

} // namespace tx
