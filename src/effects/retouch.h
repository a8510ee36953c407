// The five face-retouch engines ("rt.skin", "rt.eyes", "rt.teeth", "rt.slim", "rt.makeup") and
// the renderers behind them. Each render asks the shared face cache for the picture's faces and
// works face by face inside each face's own rectangle, later faces on the result of earlier ones;
// the result is cropped to the input's extent. Stateless; called from the render threads.
#pragma once

#include "effects/effect_filters.h"
#include "effects/engine.h"
#include "platform/vision/rt_face.h"

#include <vector>

namespace tx {

namespace Retouch {

// The five engines, in registry order (category "Retouch"). Raw: the registry wraps them.
std::vector<Engine> engines();

// Hue in degrees (any value; wrapped into [0, 360)), saturation and value → red, green, blue.
Rgb rgb(double hue, double saturation, double value);

// The faces of the picture in its pixels, from the shared face cache, at the context's source time
// (else its clip time) and for its media.
std::vector<RTFace> faces(const Image& picture, const RenderContext& context);

Image skin(const Image& in, const std::vector<RTFace>& faces, double amt, double tex, double blemish);
Image eyes(const Image& in, const std::vector<RTFace>& faces, double amt, double pop);
Image teeth(const Image& in, const std::vector<RTFace>& faces, double amt);
Image slim(const Image& in, const std::vector<RTFace>& faces, double amt);
Image makeup(const Image& in, const std::vector<RTFace>& faces, double lip, double lipHue, double blush,
    double blushHue);

} // namespace Retouch

} // namespace tx
