// Output format of the sequence being edited.
#pragma once

#include "model/media_item.h"
#include "model/rgba.h"

#include <cstdint>

namespace tx {

struct ProjectSettings {
    std::int64_t width = 1920; // pixels
    std::int64_t height = 1080;
    std::int64_t fps = 30; // frames per second
    RGBA background {0, 0, 0, 1};

    SizeD renderSize() const { return SizeD {double(width), double(height)}; }

    friend bool operator==(const ProjectSettings&, const ProjectSettings&) = default;
};

} // namespace tx
