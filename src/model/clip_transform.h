// Where the clip's picture sits in the frame. Offsets are pixels of the project frame, rotation is
// degrees; scale and rotation act about the frame centre, the offset after them.
#pragma once

#include "model/keyframed.h"

namespace tx {

struct ClipTransform {
    Keyframed x {0.0};
    Keyframed y {0.0};
    Keyframed scale {1.0};
    Keyframed rotation {0.0};
    Keyframed opacity {1.0};

    friend bool operator==(const ClipTransform&, const ClipTransform&) = default;
};

} // namespace tx
