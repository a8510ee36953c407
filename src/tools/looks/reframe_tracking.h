// The eye of Auto Reframe: for the stretch of a file that one clip shows, decode frames at an even
// spacing, find in each the point the virtual camera should keep in shot (a face, else a person's
// head, else the middle of the eye-catching regions), keep a 16 × 9 grey thumbnail of each, and use
// the thumbnails to mark the picture cuts between samples, narrowed down to a sixtieth of a second.
// Also the two geometry rules of how far a picture must be enlarged to cover the frame and how much
// of it then stays visible. Touches neither the project nor the model: the analysis blocks and runs
// on a background task, fanning out over its own worker threads.
#pragma once

#include "model/media_item.h"
#include "platform/image/affine_transform.h"
#include "platform/image/image_rect.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace tx {

class SubjectDetector;
struct RgbaBitmap;

namespace Reframe {

using Signature = std::vector<std::uint8_t>; // 144 grey levels, 16 × 9, rows top first

struct Sample {
    double t = 0; // media seconds of the decoded frame (the asked time when decoding failed)
    std::optional<ImagePoint> point; // normalised, origin lower-left, y up; none when nothing found
    bool head = false; // the point is a face or a person's head, not the middle of salient regions
    std::optional<double> cut; // media seconds of a picture cut between the previous sample and this
    Signature sig; // empty when the frame could not be decoded, and for still pictures
};

struct Fit {
    double fw = 0; // the picture's size fitted inside the frame
    double fh = 0;
    double scale = 1; // enlargement of the fitted picture that covers the frame, times the extra zoom
};

// Natural and frame sizes in pixels; a side below 1 counts as 1.
Fit fitting(SizeD natural, SizeD frame, double zoom);
// The shares of the picture's width and height visible after that enlargement, each at most 1.
SizeD visibleShare(SizeD natural, SizeD frame, double zoom);

// The middles of n equal slices of the stretch, n = ceil(length / step) clamped to 1…1500.
std::vector<double> sampleTimes(double start, double length, double step);
// How many decoders analyse n samples on a machine with this many processors: with 8 or more, 4
// once there are 32 samples, else n / 8 (at least 1); below 8, n / 8 but at most half the
// processors (at least 1). The processor count is passed in, so the same clip is split the same
// way in a test on any machine.
int workerCount(int samples, int processors);

struct Subject {
    std::optional<ImagePoint> point;
    bool head = false;
};

// The box rule on boxes in result order: the best score (larger, more central, nearer the previous
// point) wins, the first on a tie; x is its middle, or the middle of the group of boxes at least
// 0.35 of its area when there are two or more and together they are at most 0.8 of the visible
// width wide. `chosen` is the index of the winning box.
struct BoxChoice {
    double x = 0.5;
    std::size_t chosen = 0;
};
BoxChoice chooseBox(
    const std::vector<ImageRect>& boxes, std::optional<ImagePoint> previous, double visibleWidth);

// Faces above 0.6 confidence and wider than 0.02 first (y: the face's middle), then people above
// 0.5 taller than 0.15 (y: 12 % of the body's height below its top), then salient regions above 0.3
// (the middle of their union, not a head).
Subject subject(SubjectDetector& detector, const RgbaBitmap& picture, std::optional<ImagePoint> previous,
    double visibleWidth);

// The 16 × 9 grey thumbnail of an 8-bit picture (rows top first) with the given byte offsets of
// red, green and blue inside each 4-byte pixel; each cell is the mean of the pixels it covers.
Signature signature(const std::uint8_t* pixels, int width, int height, int bytesPerRow, int redOffset = 2,
    int greenOffset = 1, int blueOffset = 0);
// The mean absolute difference of the bytes (0…255); 0 when the first is empty or the sizes differ.
double difference(const Signature& a, const Signature& b);
// max(3 × the upper median of the differences, 16).
double cutThreshold(std::vector<double> differences);
// The sample indices whose difference to the previous sample is above the threshold; none with
// three samples or fewer.
std::vector<std::size_t> cutCandidates(const std::vector<Sample>& samples);

// The signature of the frame shown at a media time, or none when it cannot be decoded.
using SignatureAt = std::function<std::optional<Signature>(double t)>;
// Narrows a candidate between two sample times down to 1/60 s by halving; the later end of the
// final bracket when the change there is still more than 0.6 of the whole change (a cut), none
// when it spread out (motion) or either end fails to decode.
std::optional<double> refineCut(double lo, double hi, const SignatureAt& at);
// Marks `cut` on the samples that follow a confirmed picture cut of the file.
void findCuts(std::vector<Sample>& samples, const QString& path);

struct Setup {
    SubjectDetector* detector = nullptr;
    int processors = 1;
    const std::atomic<bool>* cancelled = nullptr; // set: the analysis stops and returns nothing
};

// The samples of the stretch, in time order with their cuts marked. A still picture gives one
// sample without a signature; a file that cannot be read gives samples without points (video) or
// none (still). Progress (0…1) is reported from worker threads; the caller makes it safe.
std::vector<Sample> analyze(const QString& path, bool isImage, double start, double length, double step,
    double visibleWidth, const std::function<void(double)>& progress, const Setup& setup);

} // namespace Reframe
} // namespace tx
