// The face landmarker on dlib: its built-in frontal face detector finds the faces and the 68-point
// shape model places the landmarks, which map to the eight regions of RTFace (jaw 0–16, brows
// 17–21 and 22–26, nose 27–35, eyes 36–41 and 42–47, outer lips 48–59, inner lips 60–67; the
// detector's y down flipped to y up). The model file is read on first use; without it faces come
// back with their boxes only. Detection is serialised: dlib's detector is not reentrant.
#pragma once

#include "platform/vision/face_landmarker.h"

#include <memory>
#include <mutex>
#include <string>

namespace tx {

class DlibFaceLandmarker : public FaceLandmarker {
public:
    // The 68-point model as the libdlib-data package installs it.
    static const char* defaultModelPath();

    explicit DlibFaceLandmarker(std::string modelPath = defaultModelPath());
    ~DlibFaceLandmarker() override;

    std::vector<FaceObservation> detect(const RgbaBitmap& bitmap) override;

    // The detector's score (0 at its own acceptance) as a confidence 0…1: increasing, 0.6 at 0.
    static double confidence(double score);

private:
    struct State;
    std::string modelPath_;
    std::mutex lock_;
    std::unique_ptr<State> state_; // made on first detection
};

} // namespace tx
