// The cover maker's face detector on a face landmarker: the picture goes over as an RGBA bitmap
// and every face comes back as the landmarker's confidence and normalised box (origin bottom left,
// y up, as CoverFrames reads it); the landmarks are not used. CoverFrames applies its own
// confidence and size rules to what comes back. The picture is looked at with its longer side
// doubled, up to maxSide: the detector's window is 80 px square, so this finds a face of 40 px in
// a 640 px scan frame, while a large still or full-size frame, scaled down to maxSide, costs no
// more than a scan frame. The boxes are fractions of the picture, so they hold for the original.
// Runs on the caller's thread, which is the cover maker's background work; safe wherever the
// landmarker is.
#pragma once

#include "tools/cover/cover_frames.h"

#include <memory>

namespace tx {

class FaceLandmarker;

struct CoverFaces {
    static constexpr int maxSide = 1280;

    // Empty observations for a null picture or without a landmarker.
    static CoverFaceDetector detector(std::shared_ptr<FaceLandmarker> landmarker);
};

} // namespace tx
