// Finding the frames of the edit that make good covers: sample times over a range, a small frame
// at each, black bars cut away, sharpness, exposure, colour, brightness and faces measured, then
// the best few that lie far enough apart kept, best first. Stateless; any thread. The progress
// function and the stop test are called on the scanning thread.
#pragma once

#include "tools/cover/cover_movie.h"

#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>
#include <QUuid>
#include <functional>
#include <utility>
#include <vector>

namespace tx {

struct Project;

// One face the detector saw: its confidence (0..1) and its box, normalised (0..1, origin bottom
// left, y up).
struct CoverFaceObservation {
    double confidence = 0;
    QRectF box;
};
// The face detector the cover maker scores with; the program connects it, tests inject one.
using CoverFaceDetector = std::function<QList<CoverFaceObservation>(const QImage&)>;

struct CoverCandidate {
    QUuid id;
    double time = 0; // timeline seconds
    QImage image; // as measured: at most 640 px on its longer side, bars removed
    QList<QRectF> faces; // normalised, origin bottom left
    double score = 0;
    QString notes;
};

struct CoverFrames {
    struct Metrics {
        double sharp = 0; // variance of the Laplacian of the luma, 0..255 squared
        double exposure = 0; // 0..1
        double color = 0; // colourfulness
        double brightness = 0; // mean luma 0..1
        QList<QRectF> faces;
    };
    struct Measured {
        double time = 0;
        QImage image;
        Metrics metrics;
    };

    // A stretch of timeline seconds, from … to.
    using Span = std::pair<double, double>;

    static std::vector<double> times(double from, double to, int count);
    // The stretches of from … to where the export shows a picture: the clips of the video tracks
    // that are not hidden, merged, in time order. Past the last of them there is only black.
    static std::vector<Span> pictureSpans(const Project& project, double from, double to);
    // `count` times spread over the spans in proportion to their lengths, each span's ends kept
    // out by a twentieth of it (at most half a second); the middle of the longest span when the
    // spans are too short for that, none without spans.
    static std::vector<double> times(const std::vector<Span>& spans, int count);
    // Whether a picture shows nothing: under 2 % of it brighter than black (as trimBars() reads
    // black). A scan never offers one.
    static bool blank(const QImage& image);
    // Empty when stopped: never a partial result.
    static QList<CoverCandidate> scan(const CoverMovie& movie, const std::vector<double>& times, int keep,
        const std::function<void(double)>& progress, const std::function<bool()>& stop,
        const CoverFaceDetector& detector);
    static QImage frame(const CoverMovie& movie, double time, int maxSide, bool trim);
    static QImage trimBars(const QImage& image);
    static Metrics metrics(const QImage& image, bool findFaces, const CoverFaceDetector& detector);
    // Observations above 0.5 confidence and 0.2 % of the picture, in the detector's order.
    static QList<QRectF> faces(const QImage& image, const CoverFaceDetector& detector);
    static QList<CoverCandidate> rank(const std::vector<Measured>& items, int keep, double spacing);
};

} // namespace tx
