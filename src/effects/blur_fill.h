// The blur fill ("blurfill"): fills the bars beside a picture fitted into a frame of another
// shape with a blurred enlarged copy of the picture, with mirror images of it, or with a plain
// colour. It draws on the whole output frame (the renderer keeps its output on the frame, not on
// the input's extent). The picture itself is never changed. Stateless; render threads.
#pragma once

#include "effects/engine.h"

#include <vector>

namespace tx {

namespace BlurFill {

enum class Style { blur, mirror, colour };

// One engine, category "Frame". Raw: the registry wraps it.
std::vector<Engine> engines();

Image fill(const Image& in, const RenderContext& context);

// The style a stored value selects: rounded half away from zero; 1 mirror, 2 colour, else blur.
Style styleOf(double stored);
// The scale at which the picture rectangle covers the frame, times zoom.
double copyScale(const ImageRect& picture, const ImageRect& frame, double zoom);
// The fill's blur sigma in pixels for this style at this frame height (blur is pixels at 1080 lines).
double sigma(Style style, double blur, double frameHeight);

} // namespace BlurFill

// Retouch engines followed by the blur fill: the look tools' part of the engine registry.
std::vector<Engine> makeLookAEngines();

} // namespace tx
