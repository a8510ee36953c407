// The seam to the detectors that tell Auto Reframe where the subject of a picture is: faces,
// whole people and eye-catching regions. Each answers with observations (a confidence 0…1 and a
// normalised box, origin lower-left, y up) and applies no filter of its own, so the reframe rules
// run on the same values whichever detector produced them and a fake detector in a test exercises
// those rules. Implementations must be safe to call from several threads at once.
#pragma once

#include "platform/image/image_rect.h"
#include "platform/vision/face_landmarker.h"

#include <vector>

namespace tx {

struct SubjectObservation {
    double confidence = 0;
    ImageRect box; // fractions of the picture's width and height, origin lower-left, y up
};

class SubjectDetector {
public:
    virtual ~SubjectDetector() = default;
    // Each is empty when nothing was found or the detector failed.
    virtual std::vector<SubjectObservation> faces(const RgbaBitmap& bitmap) = 0;
    virtual std::vector<SubjectObservation> people(const RgbaBitmap& bitmap) = 0;
    virtual std::vector<SubjectObservation> salientObjects(const RgbaBitmap& bitmap) = 0;
};

} // namespace tx
