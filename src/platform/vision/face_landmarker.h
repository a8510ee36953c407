// The seam to a face-landmark detector: one request on an 8-bit RGBA bitmap gives every face it
// finds, with a confidence (0…1), a normalised box and eight landmark regions. The face cache
// applies its own filters to what comes back, so a fake landmarker in a test exercises the same
// rules as the real one. Implementations must be safe to call from several threads.
#pragma once

#include "platform/vision/rt_face.h"

#include <cstdint>
#include <vector>

namespace tx {

// Rows top first, four bytes per pixel (red, green, blue, alpha).
struct RgbaBitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

struct FaceObservation {
    double confidence = 0;
    // Normalised (fractions of the bitmap), origin lower-left, y up.
    ImageRect box;
    // The landmark regions in pixels of the bitmap, origin lower-left, y up; box unused.
    RTFace landmarks;
};

class FaceLandmarker {
public:
    virtual ~FaceLandmarker() = default;
    // Empty when nothing was found or the detector failed.
    virtual std::vector<FaceObservation> detect(const RgbaBitmap& bitmap) = 0;
};

} // namespace tx
