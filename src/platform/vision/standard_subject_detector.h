// The subject detectors on local libraries: dlib's frontal face detector for faces, OpenCV's HOG
// people detector (its default coefficients) for whole people, and OpenCV's spectral-residual
// static saliency, thresholded into connected regions, for eye-catching things. Their raw scores
// become confidences by the documented mappings below. Any thread: every call works on its own
// detector state.
#pragma once

#include "platform/vision/subject_detector.h"

namespace tx {

class StandardSubjectDetector : public SubjectDetector {
public:
    std::vector<SubjectObservation> faces(const RgbaBitmap& bitmap) override;
    std::vector<SubjectObservation> people(const RgbaBitmap& bitmap) override;
    std::vector<SubjectObservation> salientObjects(const RgbaBitmap& bitmap) override;

    // A HOG window's SVM margin as a confidence: logistic(2 × (margin − 0.5)), so 0.5 at a margin
    // of 0.5, below which the stock coefficients mostly fire on texture.
    static double personConfidence(double margin);
    // A salient region's confidence: its mean saliency over the map's largest value, 0…1.
    static double regionConfidence(double meanSaliency, double maxSaliency);
};

} // namespace tx
