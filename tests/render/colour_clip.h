// A solid-colour clip for the frame-renderer tests: no media to decode, so a layer's pixels are
// known exactly.
#pragma once

#include "model/clip.h"

namespace tx::test {

inline Clip colourClip(double start, double duration, RGBA colour)
{
    Clip c;
    c.kind = Clip::ClipKind::color;
    c.start = start;
    c.duration = duration;
    c.solid = colour;
    return c;
}

} // namespace tx::test
