/*
 * Finds faces, whole people and eye-catching regions by three independent routes. Each checks the
 * pixel buffer, runs a library detector on a grey copy, then turns raw scores into confidences and
 * pixel boxes into fractions of the picture. A bad buffer, a picture with no find and a caught
 * library exception all give the same empty result. The face detector exists once per thread, the
 * people detector once for all threads.
 */
#include "platform/vision/standard_subject_detector.h"

#include "platform/vision/dlib_face_landmarker.h"

#include <dlib/image_processing/frontal_face_detector.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>
#include <opencv2/saliency.hpp>

#include <algorithm>
#include <cmath>

namespace tx {

namespace {

// The size is worked out in size_t because the product could overflow an int. A 4 × 2 picture
// needs 32 bytes; a longer buffer passes too.
bool usable(const RgbaBitmap& b)
{
    return b.width > 0 && b.height > 0 && b.rgba.size() >= std::size_t(b.width) * std::size_t(b.height) * 4;
}

cv::Mat grey(const RgbaBitmap& b)
{
    // Wraps the bitmap's bytes without copying; cv::Mat wants a non-const pointer, but the
    // conversion only reads. The result owns its memory, so it may outlive the bitmap.
    const cv::Mat rgba(b.height, b.width, CV_8UC4, const_cast<std::uint8_t*>(b.rgba.data()));
    cv::Mat out;
    cv::cvtColor(rgba, out, cv::COLOR_RGBA2GRAY);
    return out;
}

// A box in pixels of a W × H picture (rows top first) as fractions, origin lower-left, y up.
ImageRect normalised(double left, double top, double width, double height, double W, double H)
{
    // In a 200 × 100 picture, a box at left 20, top 10, 50 wide and 30 high gives {0.1, 0.6, 0.25,
    // 0.3}.
    return {left / W, (H - (top + height)) / H, width / W, height / H};
}

// The saliency map is made at this width; spectral residual works on a coarse picture anyway.
constexpr int saliencyWidth = 128;

} // namespace

double StandardSubjectDetector::personConfidence(double margin)
{
    // Margins of 0, 0.5 and 1.5 give about 0.27, 0.5 and 0.88.
    return 1 / (1 + std::exp(-2 * (margin - 0.5)));
}

double StandardSubjectDetector::regionConfidence(double meanSaliency, double maxSaliency)
{
    // The negated test sends a NaN maximum to 0 as well as a zero one.
    if (!(maxSaliency > 0))
        return 0;
    return std::clamp(meanSaliency / maxSaliency, 0.0, 1.0);
}

std::vector<SubjectObservation> StandardSubjectDetector::faces(const RgbaBitmap& bitmap)
{
    if (!usable(bitmap))
        return {};
    // dlib's detector keeps scratch state while it scans, so each thread gets its own copy.
    thread_local dlib::frontal_face_detector detector = dlib::get_frontal_face_detector();
    const int W = bitmap.width, H = bitmap.height;
    try {
        dlib::array2d<unsigned char> g(H, W);
        for (int y = 0; y < H; ++y) {
            const std::uint8_t* row = bitmap.rgba.data() + std::size_t(y) * std::size_t(W) * 4;
            // The weights add up to 1000 and the 500 rounds to nearest, so white gives 255500 /
            // 1000 = 255 and still fits the byte.
            for (int x = 0; x < W; ++x, row += 4)
                g[y][x]
                    = static_cast<unsigned char>((299 * row[0] + 587 * row[1] + 114 * row[2] + 500) / 1000);
        }
        std::vector<dlib::rect_detection> found;
        detector(g, found);
        std::vector<SubjectObservation> out;
        for (const dlib::rect_detection& d : found) {
            const dlib::rectangle& r = d.rect;
            // Inclusive pixel ranges, y down.
            out.push_back({DlibFaceLandmarker::confidence(d.detection_confidence),
                normalised(r.left(), r.top(), r.width(), r.height(), W, H)});
        }
        return out;
    } catch (const std::exception&) {
        return {};
    }
}

std::vector<SubjectObservation> StandardSubjectDetector::people(const RgbaBitmap& bitmap)
{
    if (!usable(bitmap))
        return {};
    // Built once, on the first call; the lambda lets the coefficients be set before the object
    // becomes const.
    static const cv::HOGDescriptor hog = [] {
        cv::HOGDescriptor h;
        h.setSVMDetector(cv::HOGDescriptor::getDefaultPeopleDetector());
        return h;
    }();
    try {
        const cv::Mat g = grey(bitmap);
        // A picture smaller than the detection window can't hold a single window.
        if (g.cols < hog.winSize.width || g.rows < hog.winSize.height)
            return {};
        std::vector<cv::Rect> found;
        std::vector<double> weights;
        hog.detectMultiScale(g, found, weights, 0, cv::Size(8, 8), cv::Size(0, 0), 1.1, 2);
        std::vector<SubjectObservation> out;
        for (std::size_t i = 0; i < found.size(); ++i) {
            // Cuts a box to the visible part; one wholly outside becomes empty and is dropped.
            const cv::Rect r = found[i] & cv::Rect(0, 0, g.cols, g.rows);
            if (r.empty())
                continue;
            const double margin = i < weights.size() ? weights[i] : 0;
            out.push_back(
                {personConfidence(margin), normalised(r.x, r.y, r.width, r.height, g.cols, g.rows)});
        }
        return out;
    } catch (const cv::Exception&) {
        return {};
    }
}

std::vector<SubjectObservation> StandardSubjectDetector::salientObjects(const RgbaBitmap& bitmap)
{
    if (!usable(bitmap))
        return {};
    try {
        const cv::Mat g = grey(bitmap);
        // Shrinks but never enlarges: 1920 × 1080 becomes 128 × 72. The height stays at least 1
        // for very wide strips.
        const int w = std::min(saliencyWidth, g.cols);
        const int h = std::max(1, int(std::lround(double(g.rows) * w / g.cols)));
        cv::Mat small;
        cv::resize(g, small, cv::Size(w, h), 0, 0, cv::INTER_AREA);
        // A flat picture has nothing to look at; its spectrum would only give rounding noise.
        cv::Scalar mu, sigma;
        cv::meanStdDev(small, mu, sigma);
        if (sigma[0] < 1)
            return {};
        auto saliency = cv::saliency::StaticSaliencySpectralResidual::create();
        cv::Mat map;
        if (!saliency->computeSaliency(small, map) || map.empty())
            return {};
        // The summing loop below reads the map as float, so the type must be fixed here.
        map.convertTo(map, CV_32F);
        double lowest = 0, highest = 0;
        cv::minMaxLoc(map, &lowest, &highest);
        const double mean = cv::mean(map)[0];
        if (!(highest > 0) || !(mean > 0))
            return {};
        // Three times the mean saliency marks the object regions of a spectral-residual map; half
        // the peak keeps the ringing that the transform leaves round sharp edges out of them.
        cv::Mat mask = map > std::max(3 * mean, 0.5 * highest);
        cv::Mat labels, stats, centroids;
        // Label 0 is the background and is included in count, which is why the loops below skip
        // it.
        const int count = cv::connectedComponentsWithStats(mask, labels, stats, centroids, 8, CV_32S);
        // On a 128 × 72 map this is about 18.4, so a region needs 19 pixels.
        const double minArea = 0.002 * map.cols * map.rows;
        std::vector<double> sums(std::size_t(std::max(count, 0)), 0.0);
        for (int y = 0; y < labels.rows; ++y) {
            const int* l = labels.ptr<int>(y);
            const float* s = map.ptr<float>(y);
            for (int x = 0; x < labels.cols; ++x)
                if (l[x] > 0)
                    sums[std::size_t(l[x])] += s[x];
        }
        std::vector<SubjectObservation> out;
        for (int i = 1; i < count; ++i) {
            const int area = stats.at<int>(i, cv::CC_STAT_AREA);
            if (area < minArea)
                continue;
            // Each region pixel lies above half the peak, so the confidence comes out above 0.5.
            // The box is divided by the map's own size, which needs no scaling back to the full
            // picture.
            out.push_back({regionConfidence(sums[std::size_t(i)] / area, highest),
                normalised(stats.at<int>(i, cv::CC_STAT_LEFT), stats.at<int>(i, cv::CC_STAT_TOP),
                    stats.at<int>(i, cv::CC_STAT_WIDTH), stats.at<int>(i, cv::CC_STAT_HEIGHT), map.cols,
                    map.rows)});
        }
        return out;
    } catch (const cv::Exception&) {
        return {};
    }
}

} // namespace tx
