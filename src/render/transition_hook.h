// The frame renderer's transition hook served by the transition catalogue: the clip's engine
// identifier is looked up in Transitions, its parameters handed over as they are stored. Render
// threads; keeps no state.
#pragma once

#include "render/layer_stack_renderer.h"

namespace tx {

// The hook for LayerStackRenderer: none for an identifier the catalogue does not hold (the clip is
// then drawn plainly).
LayerStackRenderer::TransitionHook transitionHook();

} // namespace tx
