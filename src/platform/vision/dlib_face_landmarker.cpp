/*
 * Finds faces with dlib on a grey copy of the bitmap and returns boxes as fractions and landmarks
 * in pixels, both with y up. The detector and the shape model are built on the first usable
 * request and kept; one lock covers that and the whole detection. An exception on the way ends as
 * an empty result.
 */
#include "platform/vision/dlib_face_landmarker.h"

#include <dlib/image_processing.h>
#include <dlib/image_processing/frontal_face_detector.h>
#include <dlib/serialize.h>

#include <cmath>
#include <filesystem>

namespace tx {

struct DlibFaceLandmarker::State {
    dlib::frontal_face_detector detector = dlib::get_frontal_face_detector();
    dlib::shape_predictor predictor;
    bool hasModel = false;
};

const char* DlibFaceLandmarker::defaultModelPath()
{
    return "/usr/share/dlib/shape_predictor_68_face_landmarks.dat";
}

DlibFaceLandmarker::DlibFaceLandmarker(std::string modelPath)
    : modelPath_(std::move(modelPath))
{
}

DlibFaceLandmarker::~DlibFaceLandmarker() = default;

// At score 0 the exponential is 1/1.5, giving 1 / (1 + 0.667) = 0.6. The result falls to 0.5 at a
// score of about -0.405.
double DlibFaceLandmarker::confidence(double score)
{
    // A logistic curve shifted so that the detector's own threshold (score 0) lands at 0.6.
    return 1 / (1 + std::exp(-(score + std::log(1.5))));
}

std::vector<FaceObservation> DlibFaceLandmarker::detect(const RgbaBitmap& bitmap)
{
    const int W = bitmap.width, H = bitmap.height;
    if (W <= 0 || H <= 0 || bitmap.rgba.size() < std::size_t(W) * std::size_t(H) * 4)
        return {};
    const std::lock_guard guard(lock_);
    try {
        // Stored only once loading has succeeded: a model file that throws leaves state_ empty,
        // and the next call tries again. A missing file does count as loaded, so it isn't looked
        // for later.
        if (!state_) {
            auto state = std::make_unique<State>();
            std::error_code ec;
            if (std::filesystem::is_regular_file(modelPath_, ec)) {
                dlib::deserialize(modelPath_) >> state->predictor;
                state->hasModel = true;
            }
            state_ = std::move(state);
        }
        dlib::array2d<unsigned char> grey(H, W);
        for (int y = 0; y < H; ++y) {
            const std::uint8_t* row = bitmap.rgba.data() + std::size_t(y) * std::size_t(W) * 4;
            // Integer luma weights that add up to 1000, with 500 added to round: white gives
            // 255500 / 1000 = 255.
            for (int x = 0; x < W; ++x, row += 4)
                grey[y][x]
                    = static_cast<unsigned char>((299 * row[0] + 587 * row[1] + 114 * row[2] + 500) / 1000);
        }
        std::vector<dlib::rect_detection> found;
        state_->detector(grey, found);
        std::vector<FaceObservation> out;
        for (const dlib::rect_detection& d : found) {
            const dlib::rectangle& r = d.rect;
            FaceObservation o;
            o.confidence = confidence(d.detection_confidence);
            // dlib's rectangles are inclusive pixel ranges, y down.
            const double left = r.left(), right = r.right() + 1.0, top = r.top(), bottom = r.bottom() + 1.0;
            // With H = 100, rows 10 to 29 have top 10 and bottom 30, so the box starts at y = 0.7
            // and is 0.2 high.
            o.box = {left / W, (H - bottom) / H, (right - left) / W, (bottom - top) / H};
            if (state_->hasModel) {
                const dlib::full_object_detection shape = state_->predictor(grey, r);
                // The fixed indices below hold only for a 68-point model; with another count the
                // face keeps just its box.
                if (shape.num_parts() == 68) {
                    const auto range = [&](unsigned from, unsigned to) {
                        Points p;
                        // Both ends are included. The added 0.5 takes the pixel's centre, so row 0
                        // of 100 becomes y = 99.5.
                        for (unsigned i = from; i <= to; ++i)
                            p.push_back(
                                {double(shape.part(i).x()) + 0.5, H - (double(shape.part(i).y()) + 0.5)});
                        return p;
                    };
                    RTFace& f = o.landmarks;
                    f.contour = range(0, 16);
                    f.leftBrow = range(17, 21);
                    f.rightBrow = range(22, 26);
                    f.nose = range(27, 35);
                    f.leftEye = range(36, 41);
                    f.rightEye = range(42, 47);
                    f.outerLips = range(48, 59);
                    f.innerLips = range(60, 67);
                }
            }
            out.push_back(std::move(o));
        }
        return out;
    } catch (const std::exception&) {
        // A damaged model file or an allocation failure: no faces for this picture.
        return {};
    }
}

} // namespace tx
