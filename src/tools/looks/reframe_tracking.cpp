/*
 * Samples one clip over time, finds the point to follow in each sampled picture and locates the
 * picture cuts between samples. analyze splits the sample times into consecutive slices, each
 * worked through with its own decoder and its own memory of the last subject, and the slices write
 * into one result list under a lock. Cuts are sought only when all slices are done, because
 * neighbouring samples may come from different slices. Candidates come from comparing small
 * brightness signatures, and each is then narrowed by decoding frames between its two samples. A
 * still picture gives a single sample and skips all of this.
 */
#include "tools/looks/reframe_tracking.h"

#include "media/camera_raw.h"
#include "platform/image/work_pool.h"
#include "platform/media/asset.h"
#include "platform/media/video_stream_decoder.h"
#include "platform/vision/subject_detector.h"

#include <QImage>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

namespace tx::Reframe {

namespace {

// At a step of 1/3 s this is reached after 500 s of media; longer clips are sampled more sparsely
// instead.
constexpr int maxSamples = 1500;
constexpr int analysisSide = 640; // longer side of the pictures searched for subjects
constexpr int refineSide = 64; // longer side of the frames compared while narrowing a cut

double area(const ImageRect& r)
{
    return r.width * r.height;
}

// An 8-bit BGRA picture (rows top first) as the detectors' RGBA bitmap.
RgbaBitmap bitmapOf(const std::uint8_t* bgra, int width, int height, int bytesPerRow)
{
    RgbaBitmap b;
    b.width = width;
    b.height = height;
    b.rgba.resize(std::size_t(b.width) * std::size_t(b.height) * 4);
    for (int y = 0; y < b.height; ++y) {
        // Source rows may be padded, so each start is found with bytesPerRow, while the target
        // rows are packed without gaps.
        const std::uint8_t* s = bgra + std::ptrdiff_t(y) * bytesPerRow;
        std::uint8_t* d = b.rgba.data() + std::size_t(y) * std::size_t(b.width) * 4;
        for (int x = 0; x < b.width; ++x, s += 4, d += 4) {
            // Swaps blue and red, and makes every pixel opaque whatever the source's fourth byte
            // holds.
            d[0] = s[2];
            d[1] = s[1];
            d[2] = s[0];
            d[3] = 255;
        }
    }
    return b;
}

std::optional<AssetTrack> videoTrack(const QString& path)
{
    auto asset = Asset::make(path);
    if (!asset->load())
        return std::nullopt;
    const auto tracks = asset->tracks(MediaType::video);
    if (tracks.empty())
        return std::nullopt;
    return tracks[0];
}

// A decoder of the file's first video stream that hands out upright frames: the track's display
// rotation and mirroring applied, so subject points are in the picture as it is shown.
class UprightFrames {
public:
    // When the file has no readable video track or the decoder cannot be opened, decoder_ stays
    // null and each frameAt gives null; the caller then gets samples without a subject, not an
    // error.
    UprightFrames(const QString& path, int side, int threads)
    {
        const auto track = videoTrack(path);
        if (!track)
            return;
        const AffineTransform& x = track->preferredTransform;
        // The translation is left out because QImage::transformed shifts the turned picture back
        // into view itself. An identity matrix leaves turn_ empty, which spares upright files a
        // conversion per frame.
        if (!(x.a == 1 && x.b == 0 && x.c == 0 && x.d == 1))
            turn_ = QTransform(x.a, x.b, x.c, x.d, 0, 0);
        MediaError error;
        decoder_ = VideoStreamDecoder::open(path, track->trackID, &error, std::max(1, threads));
        if (decoder_)
            decoder_->setMaximumSize(QSize(side, side));
    }

    // The frame on screen at t as BGRA (rows top first); null when it cannot be decoded.
    const std::uint8_t* frameAt(double t, int& width, int& height, int& bytesPerRow, double* actual = nullptr)
    {
        if (!decoder_)
            return nullptr;
        // The buffer is kept in a member because the returned pointer looks into it: the pixels
        // are valid only until the next call or the end of this object.
        buffer_ = decoder_->frameAt(t, nullptr, actual);
        if (!buffer_)
            return nullptr;
        if (!turn_) {
            width = buffer_->width();
            height = buffer_->height();
            bytesPerRow = buffer_->bytesPerRow();
            return buffer_->data();
        }
        // Format_RGB32 lies in memory as blue, green, red and a filler byte on little-endian
        // machines, so callers read turned and unturned frames alike. After a quarter turn width
        // and height are swapped, hence they are taken from the turned picture.
        turned_ = buffer_->toImage().transformed(*turn_).convertToFormat(QImage::Format_RGB32);
        width = turned_.width();
        height = turned_.height();
        bytesPerRow = int(turned_.bytesPerLine());
        return turned_.constBits();
    }

private:
    std::unique_ptr<VideoStreamDecoder> decoder_;
    std::optional<QTransform> turn_;
    PixelBufferRef buffer_;
    QImage turned_;
};

std::vector<Sample> analyzeStill(
    const QString& path, double start, double visibleWidth, SubjectDetector& detector)
{
    // The reader applies the picture's orientation, raw files included, so it comes upright.
    const std::optional<QImage> read = CameraRaw::image(path);
    if (!read || read->isNull() || read->width() <= 0 || read->height() <= 0)
        return {};
    // Capped at 1 so that small pictures are not enlarged: 4000×3000 gives 0.16 and is searched at
    // 640×480.
    const double f = std::min(double(analysisSide) / std::max(read->width(), read->height()), 1.0);
    const QImage shrunk
        = read->scaled(int(std::lround(read->width() * f)), int(std::lround(read->height() * f)),
                  Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
              .convertToFormat(QImage::Format_RGBA8888);
    RgbaBitmap b;
    b.width = shrunk.width();
    b.height = shrunk.height();
    b.rgba.resize(std::size_t(b.width) * std::size_t(b.height) * 4);
    for (int y = 0; y < b.height; ++y)
        std::copy_n(shrunk.constScanLine(y), std::size_t(b.width) * 4,
            b.rgba.data() + std::size_t(y) * std::size_t(b.width) * 4);
    const Subject s = subject(detector, b, std::nullopt, visibleWidth);
    // One sample at the clip's start is enough, since the picture does not change; it has no
    // signature and no cut.
    Sample sample;
    sample.t = start;
    sample.point = s.point;
    sample.head = s.head;
    return {sample};
}

} // namespace

// First fits the whole picture inside the frame, then finds the enlargement that makes it cover
// the frame. 1920×1080 in 1080×1920 gives k = 0.5625, a fitted size of 1080×607.5 and a scale of
// 1920 / 607.5 = 3.16. Extra zoom multiplies this and cannot reduce it, so no empty border appears
// at the centred position.
Fit fitting(SizeD natural, SizeD frame, double zoom)
{
    const double nw = std::max(natural.width, 1.0), nh = std::max(natural.height, 1.0);
    const double k = std::min(frame.width / nw, frame.height / nh);
    Fit f;
    f.fw = nw * k;
    f.fh = nh * k;
    f.scale = std::max(zoom, 1.0)
        * std::max(frame.width / std::max(f.fw, 1.0), frame.height / std::max(f.fh, 1.0));
    return f;
}

SizeD visibleShare(SizeD natural, SizeD frame, double zoom)
{
    // In the example of 1920×1080 in 1080×1920, the width shows 1080 / (3.16 × 1080) = 0.316 of
    // the picture and the height all of it.
    const Fit f = fitting(natural, frame, zoom);
    return {std::min(frame.width / (f.scale * std::max(f.fw, 1e-9)), 1.0),
        std::min(frame.height / (f.scale * std::max(f.fh, 1e-9)), 1.0)};
}

std::vector<double> sampleTimes(double start, double length, double step)
{
    double wanted = std::ceil(length / step);
    // A step of 0 makes the quotient infinite or not a number, which could not be converted to
    // int; one sample is taken then, as it is for an empty or negative length.
    if (!std::isfinite(wanted))
        wanted = 1;
    const int n = int(std::clamp(wanted, 1.0, double(maxSamples)));
    std::vector<double> out(static_cast<std::size_t>(n));
    // The length is divided evenly instead of walking by step, and each sample sits in the middle
    // of its slice. 10 s with a step of 4 wants 3 samples, at 1.67, 5 and 8.33 s after the start.
    const double slice = length / n;
    for (int i = 0; i < n; ++i)
        out[std::size_t(i)] = start + (i + 0.5) * slice;
    return out;
}

int workerCount(int samples, int processors)
{
    // Gives 1 to 4 workers with about 8 samples or more each, as every worker has to open its own
    // decoder. With 8 processors, 20 samples get 2 workers; with 6 processors, 100 samples get 3.
    if (processors >= 8)
        return samples >= 32 ? 4 : std::max(1, samples / 8);
    return std::max(1, std::min(samples / 8, processors / 2));
}

// Chooses the box to follow by size, closeness to the middle and closeness to the previous point,
// then may widen the aim to a group. With the previous point at (0.3, 0.5), a box centred there
// with area 0.02 scores 0.9 × 0.02 = 0.018, while one at (0.7, 0.5) with area 0.05 scores 0.9 ×
// 0.05 / 3.4 = 0.013. The smaller one wins, so the camera stays with its person.
BoxChoice chooseBox(
    const std::vector<ImageRect>& boxes, std::optional<ImagePoint> previous, double visibleWidth)
{
    BoxChoice choice;
    if (boxes.empty())
        return choice;
    double best = -1;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const ImageRect& b = boxes[i];
        double p = 1;
        if (previous)
            p = 1 / (6 * std::hypot(b.midX() - previous->x, b.midY() - previous->y) + 1);
        // The first factor falls from 1 in the middle to 0.75 at the left or right edge, so
        // position outweighs size only between boxes of similar area.
        const double score = (1 - 0.5 * std::abs(b.midX() - 0.5)) * b.width * b.height * p;
        // The first box is always taken, and a later one must score strictly higher, so the
        // earlier of two equals stays.
        if (i == 0 || score > best) {
            best = score;
            choice.chosen = i;
        }
    }
    const ImageRect& chosen = boxes[choice.chosen];
    int members = 0;
    double left = 0, right = 0;
    // Boxes of at least 35% of the chosen one's area count as its group, which leaves out small
    // figures in the background. The chosen box passes its own test, so two members mean it has
    // company.
    for (const ImageRect& b : boxes)
        if (area(b) >= 0.35 * area(chosen)) {
            left = members ? std::min(left, b.minX()) : b.minX();
            right = members ? std::max(right, b.maxX()) : b.maxX();
            ++members;
        }
    // With 0.316 of the width visible the limit is 0.253: a group from 0.40 to 0.61 is aimed at
    // 0.505, a wider one falls back to the chosen box. Only x follows the group; callers take the
    // height from the chosen box.
    choice.x = members >= 2 && right - left <= 0.8 * visibleWidth ? (left + right) / 2 : chosen.midX();
    return choice;
}

// Tries faces, then whole bodies, then whatever stands out, and stops at the first kind that
// leaves a box after its limits. The weaker kinds thus never compete with a face, however large
// they are.
Subject subject(SubjectDetector& detector, const RgbaBitmap& picture, std::optional<ImagePoint> previous,
    double visibleWidth)
{
    const auto boxesOf = [](const std::vector<SubjectObservation>& found, auto keep) {
        std::vector<ImageRect> boxes;
        for (const SubjectObservation& o : found)
            if (keep(o))
                boxes.push_back(o.box);
        return boxes;
    };
    const std::vector<ImageRect> faces = boxesOf(detector.faces(picture),
        [](const SubjectObservation& o) { return o.confidence > 0.6 && o.box.width > 0.02; });
    if (!faces.empty()) {
        const BoxChoice c = chooseBox(faces, previous, visibleWidth);
        return {ImagePoint {c.x, faces[c.chosen].midY()}, true};
    }
    // Asked only when no face qualifies: the answer would not be used otherwise.
    const std::vector<ImageRect> people = boxesOf(detector.people(picture),
        [](const SubjectObservation& o) { return o.confidence > 0.5 && o.box.height > 0.15; });
    if (!people.empty()) {
        const BoxChoice c = chooseBox(people, previous, visibleWidth);
        const ImageRect& body = people[c.chosen];
        // Aims near the head, 12% of the body's height in from the maxY edge: a body from 0.2 to
        // 0.7 gives 0.64. That counts as a head just as a face does.
        return {ImagePoint {c.x, body.maxY() - 0.12 * body.height}, true};
    }
    const std::vector<ImageRect> salient = boxesOf(
        detector.salientObjects(picture), [](const SubjectObservation& o) { return o.confidence > 0.3; });
    if (salient.empty())
        return {};
    // Aims at the middle of the box around all salient areas; the previous point plays no part,
    // and head is false.
    ImageRect all = salient.front();
    for (const ImageRect& r : salient)
        all = all.united(r);
    return {ImagePoint {all.midX(), all.midY()}, false};
}

// Reduces a picture to the mean brightness of 16 × 9 cells, so pictures of different sizes can be
// compared. The offsets say where each colour lies within a pixel's 4 bytes. Without pixels the
// result is 144 zeros, not an empty signature.
Signature signature(const std::uint8_t* pixels, int width, int height, int bytesPerRow, int redOffset,
    int greenOffset, int blueOffset)
{
    Signature out(144, 0);
    if (!pixels || width <= 0 || height <= 0)
        return out;
    for (int cy = 0; cy < 9; ++cy) {
        // A picture with fewer than 9 rows still gives every cell one row, so neighbouring cells
        // may share it; the columns work the same way.
        const int y0 = cy * height / 9, y1 = std::max(y0 + 1, (cy + 1) * height / 9);
        for (int cx = 0; cx < 16; ++cx) {
            const int x0 = cx * width / 16, x1 = std::max(x0 + 1, (cx + 1) * width / 16);
            std::uint64_t sum = 0, count = 0;
            for (int y = y0; y < std::min(y1, height); ++y) {
                const std::uint8_t* row = pixels + std::ptrdiff_t(y) * bytesPerRow;
                for (int x = x0; x < std::min(x1, width); ++x) {
                    const std::uint8_t* p = row + std::ptrdiff_t(x) * 4;
                    sum += 299u * p[redOffset] + 587u * p[greenOffset] + 114u * p[blueOffset];
                    ++count;
                }
            }
            // The colour weights add up to 1000, so this divides by 1000 and the pixel count, with
            // half the divisor added to round: two pixels summing to 301000 average 150.5 and give
            // 151.
            out[std::size_t(cy * 16 + cx)] = std::uint8_t(count ? (sum + count * 500) / (count * 1000) : 0);
        }
    }
    return out;
}

// The mean change per cell, from 0 to 255. Samples that could not be decoded have an empty
// signature and count as unchanged, so a gap in decoding is not taken for a cut.
double difference(const Signature& a, const Signature& b)
{
    if (a.empty() || a.size() != b.size())
        return 0;
    double sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        sum += std::abs(int(a[i]) - int(b[i]));
    return sum / double(a.size());
}

double cutThreshold(std::vector<double> differences)
{
    if (differences.empty())
        return 16;
    std::sort(differences.begin(), differences.end());
    // The median follows how restless the clip is, and 16 is the floor for quiet ones. Differences
    // of 2, 3, 4, 5 and 40 have the median 4, so the threshold is 16 and only the 40 exceeds it;
    // with a median of 10 it would be 30.
    return std::max(3 * differences[differences.size() / 2], 16.0);
}

// Returns the index of the later sample of each suspicious pair. Two samples have just one
// difference, which gives no measure of what is usual in the clip, so nothing is reported.
std::vector<std::size_t> cutCandidates(const std::vector<Sample>& samples)
{
    if (samples.size() <= 2)
        return {};
    std::vector<double> d;
    for (std::size_t k = 1; k < samples.size(); ++k)
        d.push_back(difference(samples[k - 1].sig, samples[k].sig));
    const double threshold = cutThreshold(d);
    std::vector<std::size_t> out;
    for (std::size_t k = 1; k < samples.size(); ++k)
        if (d[k - 1] > threshold)
            out.push_back(k);
    return out;
}

// Halves the interval around a suspected cut, each time keeping the half with the larger change; a
// and b stay the signatures at lo and hi. Samples 1/3 s apart take five halvings to get within
// 1/60 s. If a frame between them cannot be decoded, the interval reached so far is judged.
std::optional<double> refineCut(double lo, double hi, const SignatureAt& at)
{
    std::optional<Signature> a = at(lo), b = at(hi);
    if (!a || !b)
        return std::nullopt;
    const double base = difference(*a, *b);
    while (hi - lo > 1.0 / 60) {
        const double mid = (lo + hi) * 0.5;
        const std::optional<Signature> m = at(mid);
        if (!m)
            break;
        if (difference(*a, *m) > difference(*m, *b)) {
            hi = mid;
            b = m;
        } else {
            lo = mid;
            a = m;
        }
    }
    // A hard cut keeps its change however narrow the interval gets, while a pan or a dissolve
    // spreads it out. With a change of 40 between the samples, more than 24 must remain. The
    // returned hi already shows the new picture.
    if (difference(*a, *b) > 0.6 * base)
        return hi;
    return std::nullopt;
}

// Confirms candidates on up to 4 workers. The samples are only read while these run; confirmed
// times are collected in a map under the lock and written back afterwards.
void findCuts(std::vector<Sample>& samples, const QString& path)
{
    const std::vector<std::size_t> candidates = cutCandidates(samples);
    if (candidates.empty())
        return;
    const std::size_t w = std::min<std::size_t>(candidates.size(), 4);
    std::mutex lock;
    std::map<std::size_t, double> confirmed;
    const auto work = [&](int slice) {
        const auto a = std::size_t(slice);
        UprightFrames frames(path, refineSide, 1);
        const SignatureAt at = [&frames](double t) -> std::optional<Signature> {
            int w = 0, h = 0, bpr = 0;
            const std::uint8_t* pixels = frames.frameAt(t, w, h, bpr);
            if (!pixels)
                return std::nullopt;
            return signature(pixels, w, h, bpr);
        };
        // Steps by the number of workers: with 10 candidates and 4 workers, slice 1 takes 1, 5 and
        // 9. The w declared inside the lambda above is a frame width, not this count.
        for (std::size_t i = a; i < candidates.size(); i += w) {
            const std::size_t k = candidates[i];
            // Both ends are decoded anew at the small size instead of using the samples'
            // signatures, so all compared pictures went through the same scaling.
            if (const auto cut = refineCut(samples[k - 1].t, samples[k].t, at)) {
                const std::lock_guard guard(lock);
                confirmed[k] = *cut;
            }
        }
    };
    WorkPool::shared().parallelFor(int(w), work);
    for (const auto& [k, t] : confirmed)
        samples[k].cut = t;
}

// Returns one sample per sample time, in order, or none when cancelled or without a detector. The
// detector is shared by all workers and may be called by several at once; progress is also called
// from worker threads.
std::vector<Sample> analyze(const QString& path, bool isImage, double start, double length, double step,
    double visibleWidth, const std::function<void(double)>& progress, const Setup& setup)
{
    if (!setup.detector)
        return {};
    const auto stopped = [&setup] { return setup.cancelled && setup.cancelled->load(); };
    if (isImage)
        return stopped() ? std::vector<Sample> {} : analyzeStill(path, start, visibleWidth, *setup.detector);

    const std::vector<double> times = sampleTimes(start, length, step);
    const int n = int(times.size());
    const int w = workerCount(n, setup.processors);
    std::vector<Sample> results(static_cast<std::size_t>(n));
    std::mutex lock;
    int finished = 0;
    // Decoding threads share the processors with the other workers.
    const int decodeThreads = std::max(1, setup.processors / w);

    const auto work = [&](int a) {
        // Consecutive ranges without gaps: 10 samples on 4 workers would be split at 2, 5 and 7.
        // Within a range time runs forward, which the previous point depends on; each range starts
        // without one.
        const int from = a * n / w, to = (a + 1) * n / w;
        UprightFrames frames(path, analysisSide, decodeThreads);
        std::optional<ImagePoint> previous;
        for (int i = from; i < to; ++i) {
            if (stopped())
                return;
            const double asked = times[std::size_t(i)];
            Sample s;
            s.t = asked;
            double actual = asked;
            int w = 0, h = 0, bpr = 0;
            // A frame that cannot be decoded still leaves a sample with the asked time, but
            // without point or signature, so the list keeps its length. The w here is the frame's
            // width and hides the worker count.
            if (const std::uint8_t* pixels = frames.frameAt(asked, w, h, bpr, &actual)) {
                const Subject found
                    = subject(*setup.detector, bitmapOf(pixels, w, h, bpr), previous, visibleWidth);
                // The time of the frame really shown replaces the asked one, so that the point
                // belongs to the moment it was seen.
                s.t = std::isfinite(actual) ? actual : asked;
                s.point = found.point;
                s.head = found.head;
                s.sig = signature(pixels, w, h, bpr);
                // Kept when no subject is found, so after a short gap the search still prefers the
                // person last followed.
                if (found.point)
                    previous = found.point;
            }
            int count = 0;
            {
                const std::lock_guard guard(lock);
                results[std::size_t(i)] = std::move(s);
                // Copied under the lock so that progress can be called after it is released and
                // does not hold up the other workers.
                count = ++finished;
            }
            // Reported after every tenth sample. The samples fill 92% and the rest is left for the
            // cuts: 50 of 100 give 0.46.
            if (count % 10 == 0 && progress)
                progress(count * 0.92 / n);
        }
    };
    // Each slice decodes from its own start, so the result is the same however the pool runs them.
    WorkPool::shared().parallelFor(w, work);
    // Must come before the search for cuts: workers that stopped early leave untouched samples in
    // the list.
    if (stopped())
        return {};
    findCuts(results, path);
    if (progress)
        progress(1.0);
    return results;
}

} // namespace tx::Reframe
