/*
 * Finds cover frames by sampling an edited timeline and measuring small pictures. The caller gets
 * the spans that show video and lays sample times over them; scan() then takes one frame per time,
 * drops blank ones, cuts the bars, measures what is left and hands it to rank(). Scores are
 * relative to the sharpest frame of the same scan, so they can't be compared between scans. Pixel
 * tests read shrunken copies, while faces are sought on, and cuts made in, the picture passed in.
 */
#include "tools/cover/cover_frames.h"

#include "model/project.h"

#include <algorithm>
#include <cmath>

namespace tx {

// Takes the middle of each of count equal parts, after a margin at both ends: 0 to 10 s with count
// 4 has margins of 0.5 and parts of 2.25, giving 1.625, 3.875, 6.125 and 8.375. A count of 0 or
// less gives the one middle time, and a range of 0.05 s or less gives its start.
std::vector<double> CoverFrames::times(double from, double to, int count)
{
    const double length = to - from;
    if (length < 0 || length <= 0.05)
        return {from};
    const double margin = std::min(0.05 * length, 0.5);
    double span = (to - margin) - (from + margin);
    if (count > 0)
        span /= count;
    std::vector<double> out;
    const int n = std::max(count, 1);
    out.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i)
        out.push_back(from + margin + (i + 0.5) * span);
    return out;
}

std::vector<CoverFrames::Span> CoverFrames::pictureSpans(const Project& project, double from, double to)
{
    std::vector<Span> clips;
    for (const Track& track : project.tracks) {
        if (track.kind != TrackKind::video || track.hidden)
            continue;
        for (const Clip& clip : track.clips) {
            const double a = std::max(clip.start, from);
            const double b = std::min(clip.end(), to);
            // Also drops clips wholly outside the range, whose clamped end falls before their
            // start.
            if (b > a)
                clips.emplace_back(a, b);
        }
    }
    std::sort(clips.begin(), clips.end());
    std::vector<Span> merged;
    for (const Span& s : clips) {
        // Sorting by start lets one pass merge everything, with touching spans joined too: 0–4,
        // 3–6 and 8–9 become 0–6 and 8–9. The max() keeps the longer end when a clip lies inside
        // an earlier one.
        if (!merged.empty() && s.first <= merged.back().second)
            merged.back().second = std::max(merged.back().second, s.second);
        else
            merged.push_back(s);
    }
    return merged;
}

// Lays the trimmed spans end to end, takes the midpoints of n equal parts and maps each back. For
// 0–10 and 20–30 with count 4, the inner length is 18, the midpoints are 2.25, 6.75, 11.25 and
// 15.75, and the times are 2.75, 7.25, 22.75 and 27.25.
std::vector<double> CoverFrames::times(const std::vector<Span>& spans, int count)
{
    if (spans.empty())
        return {};
    std::vector<Span> inner;
    double total = 0;
    for (const Span& s : spans) {
        const double length = s.second - s.first;
        const double margin = std::min(0.05 * length, 0.5);
        if (length <= 0.05)
            continue;
        inner.emplace_back(s.first + margin, s.second - margin);
        total += length - 2 * margin;
    }
    if (inner.empty() || total <= 0) {
        const Span longest = *std::max_element(spans.begin(), spans.end(),
            [](const Span& a, const Span& b) { return a.second - a.first < b.second - b.first; });
        return {(longest.first + longest.second) / 2};
    }
    const int n = std::max(count, 1);
    std::vector<double> out;
    out.reserve(std::size_t(n));
    std::size_t at = 0;
    double before = 0; // the inner length of the spans before inner[at]
    for (int i = 0; i < n; ++i) {
        const double u = (i + 0.5) * total / n;
        // u only grows, so the position never has to go back. The last span is not left, even if
        // rounding puts u slightly past the total.
        while (at + 1 < inner.size() && u > before + (inner[at].second - inner[at].first)) {
            before += inner[at].second - inner[at].first;
            ++at;
        }
        out.push_back(std::min(inner[at].first + (u - before), inner[at].second));
    }
    return out;
}

// Counts samples of 15 or more on a copy at most 160 wide: at 160 by 90, fewer than 288 of 14400
// make it blank. A null picture counts as blank, which is how scan() skips failed grabs.
bool CoverFrames::blank(const QImage& image)
{
    if (image.isNull())
        return true;
    const int sw = std::min(image.width(), 160);
    const int sh = std::max(int(double(image.height()) * sw / std::max(image.width(), 1)), 1);
    const QImage grey = image.scaled(sw, sh, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                            .convertToFormat(QImage::Format_Grayscale8);
    qint64 lit = 0;
    for (int y = 0; y < sh; ++y) {
        const uchar* row = grey.constScanLine(y);
        for (int x = 0; x < sw; ++x)
            lit += row[x] >= 15;
    }
    return lit < 0.02 * double(sw) * sh;
}

// The times must be in ascending order, as the spacing is taken from the first and last. The stop
// test runs before each grab, so a stop during the last frame still returns the ranking.
QList<CoverCandidate> CoverFrames::scan(const CoverMovie& movie, const std::vector<double>& times, int keep,
    const std::function<void(double)>& progress, const std::function<bool()>& stop,
    const CoverFaceDetector& detector)
{
    if (times.empty())
        return {};
    const CoverMovie::Grab grab = movie.grabber(640);
    std::vector<Measured> items;
    const double n = double(times.size());
    for (std::size_t i = 0; i < times.size(); ++i) {
        if (stop && stop())
            return {};
        const QImage picture = grab(times[i]);
        if (!blank(picture)) {
            const QImage trimmed = trimBars(picture);
            // Measured after trimming, so bars don't spoil the exposure and the face boxes are
            // fractions of the trimmed picture that the candidate carries.
            items.push_back({times[i], trimmed, metrics(trimmed, true, detector)});
        }
        if (progress)
            progress(double(i + 1) / n);
    }
    // One and a half times the range per sample. For four times 2.25 s apart this is 6.75 / 4 *
    // 1.5 = 2.53 s, so direct neighbours can't both be kept; a single time gives 0.
    const double spacing = (times.back() - times.front()) / n * 1.5;
    return rank(items, keep, spacing);
}

QImage CoverFrames::frame(const CoverMovie& movie, double time, int maxSide, bool trim)
{
    const QImage picture = movie.grabber(maxSide)(time);
    if (picture.isNull())
        return {};
    return trim ? trimBars(picture) : picture;
}

// Looks for the first row or column from each edge that isn't dark, on a copy at most 160 wide,
// then scales the result back and cuts the original. Pictures too small to judge come back as they
// are.
QImage CoverFrames::trimBars(const QImage& image)
{
    const int w = image.width();
    const int h = image.height();
    const int sw = std::min(w, 160);
    const int sh = int(double(h) * sw / std::max(w, 1));
    if (w < 9 || sh < 9)
        return image;
    // Rows from the top of the picture down.
    const QImage grey = image.scaled(sw, sh, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                            .convertToFormat(QImage::Format_Grayscale8);
    auto content = [&grey](int x, int y) { return grey.constScanLine(y)[x] >= 15; };
    auto darkColumn = [&](int x) {
        int c = 0;
        for (int y = 0; y < sh; ++y)
            c += content(x, y);
        return c < 0.02 * sh;
    };
    auto darkRow = [&](int y) {
        int c = 0;
        for (int x = 0; x < sw; ++x)
            c += content(x, y);
        return c < 0.02 * sw;
    };
    // The middle is the result when the whole half is dark; an all-dark picture then gives a crop
    // without area, which the size test below turns down.
    int left = sw / 2;
    for (int x = 0; x < sw / 2; ++x)
        if (!darkColumn(x)) {
            left = x;
            break;
        }
    int right = sw / 2;
    for (int x = sw - 1; x > sw / 2; --x)
        if (!darkColumn(x)) {
            right = x;
            break;
        }
    int top = sh / 2;
    for (int y = 0; y < sh / 2; ++y)
        if (!darkRow(y)) {
            top = y;
            break;
        }
    int bottom = sh / 2;
    for (int y = sh - 1; y > sh / 2; --y)
        if (!darkRow(y)) {
            bottom = y;
            break;
        }
    // A dark edge thinner than 3 % is taken as part of the picture: at 160 columns, a left of 1 to
    // 3 goes back to 0.
    const int cx = int(0.03 * sw);
    const int cy = int(0.03 * sh);
    if (left < cx)
        left = 0;
    if (sw - 1 - right < cx)
        right = sw - 1;
    if (top < cy)
        top = 0;
    if (sh - 1 - bottom < cy)
        bottom = sh - 1;
    if (left == 0 && top == 0 && right == sw - 1 && bottom == sh - 1)
        return image;
    const double sx = double(w) / sw;
    const double sy = double(h) / sh;
    // Keeps the samples strictly between the found edges, so a sample that blends bar and picture
    // is cut as well. For 640 by 360 with content in rows 11 to 78 of 90, the crop starts at 4, 48
    // and measures 632 by 264.
    const QRectF crop((left + 1) * sx, (top + 1) * sy, (right - left - 1) * sx, (bottom - top - 1) * sy);
    const int x0 = int(std::floor(crop.left()));
    const int y0 = int(std::floor(crop.top()));
    const QRect outward(x0, y0, int(std::ceil(crop.right())) - x0, int(std::ceil(crop.bottom())) - y0);
    // A crop that leaves 30 % or less of either side is more likely a dark scene than bars, so the
    // picture stays whole.
    if (!(outward.width() > 0.3 * w && outward.height() > 0.3 * h))
        return image;
    const QImage cut = image.copy(outward.intersected(image.rect()));
    return cut.isNull() ? image : cut;
}

// Works on a copy at most 256 wide, which puts the sharpness of large and small pictures on a
// similar footing. A picture too small for the 3 by 3 neighbourhood gets all zeros and no faces,
// even when faces are asked for.
CoverFrames::Metrics CoverFrames::metrics(
    const QImage& image, bool findFaces, const CoverFaceDetector& detector)
{
    Metrics m;
    const int w = image.width();
    const int h = image.height();
    const int sw = std::min(w, 256);
    const int c = int(double(h) * sw / std::max(w, 1));
    if (w < 3 || c < 3 || image.isNull())
        return m;
    const int rows = std::max(c, 1);
    const QImage small = image.scaled(sw, rows, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                             .convertToFormat(QImage::Format_RGBX8888);
    const std::size_t n = std::size_t(sw) * std::size_t(rows);
    std::vector<double> luma(n);
    double sumY = 0, sumYb = 0, sumYb2 = 0, sumRg = 0, sumRg2 = 0;
    std::size_t clipped = 0;
    for (int y = 0; y < rows; ++y) {
        const uchar* p = small.constScanLine(y);
        for (int x = 0; x < sw; ++x, p += 4) {
            const double r = p[0], g = p[1], b = p[2];
            const double Y = 0.299 * r + 0.587 * g + 0.114 * b;
            luma[std::size_t(y) * sw + x] = Y;
            if (Y < 8 || Y > 247)
                ++clipped;
            // Two opponent colour axes, yellow against blue and red against green; both are 0 for
            // any grey.
            const double yb = (r + g) / 2 - b;
            const double rg = r - g;
            sumY += Y;
            sumYb += yb;
            sumYb2 += yb * yb;
            sumRg += rg;
            sumRg2 += rg * rg;
        }
    }
    double sumL = 0, sumL2 = 0;
    std::size_t k = 0;
    for (int y = 1; y < rows - 1; ++y)
        for (int x = 1; x < sw - 1; ++x) {
            const std::size_t i = std::size_t(y) * sw + x;
            // The border is left out because each sample needs all four neighbours. Flat areas and
            // even gradients give 0, edges give large values of either sign.
            const double L = 4 * luma[i] - luma[i - 1] - luma[i + 1] - luma[i - sw] - luma[i + sw];
            sumL += L;
            sumL2 += L * L;
            ++k;
        }
    const double meanL = k ? sumL / double(k) : 0;
    m.sharp = std::max(sumL2 / double(std::max<std::size_t>(k, 1)) - meanL * meanL, 0.0);
    const double N = double(n);
    const double mean = sumY / N / 255;
    m.brightness = mean;
    // Clipped samples and a mean away from the middle each pull this down: a mean of 0.25 gives
    // 0.65, and with a tenth of the samples clipped, 0.85 * 0.65 = 0.55.
    m.exposure = std::max(1 - 1.5 * double(clipped) / N, 0.0)
        * std::max(1 - std::pow(2 * std::abs(mean - 0.5), 1.5), 0.0);
    const double muYb = sumYb / N;
    const double muRg = sumRg / N;
    const double sdYb = std::sqrt(std::max(sumYb2 / N - muYb * muYb, 0.0));
    const double sdRg = std::sqrt(std::max(sumRg2 / N - muRg * muRg, 0.0));
    // Spread counts fully and mean offset at 0.3, so varied colours beat one even tint. A plain
    // full red has no spread and gets 0.3 * 285 = 85.5.
    m.color = std::sqrt(sdRg * sdRg + sdYb * sdYb) + 0.3 * std::sqrt(muYb * muYb + muRg * muRg);
    if (findFaces)
        m.faces = faces(image, detector);
    return m;
}

QList<QRectF> CoverFrames::faces(const QImage& image, const CoverFaceDetector& detector)
{
    QList<QRectF> out;
    if (!detector || image.isNull())
        return out;
    for (const CoverFaceObservation& o : detector(image))
        if (o.confidence > 0.5 && o.box.width() * o.box.height() > 0.002)
            out.append(o.box);
    return out;
}

// The weights add up to 1: sharpness 0.36, exposure 0.26, colour 0.18 and faces 0.2. The result
// may hold fewer than keep, as frames too close to a better one are passed over.
QList<CoverCandidate> CoverFrames::rank(const std::vector<Measured>& items, int keep, double spacing)
{
    if (items.empty())
        return {};
    std::vector<double> ls;
    double lmax = 0;
    for (const Measured& it : items) {
        // The logarithm keeps one very sharp frame from flattening the rest: against 1000, a
        // sharpness of 100 gives 4.62 / 6.91 = 0.67 rather than 0.1.
        ls.push_back(std::log(1 + it.metrics.sharp));
        lmax = std::max(lmax, ls.back());
    }
    struct Scored {
        double score;
        std::size_t index;
        QString notes;
    };
    std::vector<Scored> scored;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Metrics& m = items[i].metrics;
        const double sN = lmax > 0 ? ls[i] / lmax : 0;
        const double cN = std::min(m.color / 90, 1.0);
        double bonus = 0;
        if (!m.faces.isEmpty()) {
            double area = 0;
            for (const QRectF& f : m.faces)
                area = std::max(area, f.width() * f.height());
            // Only the largest face counts. Any face earns at least 0.11, and the full 0.2 is
            // reached at 4.5 % of the picture.
            bonus = 0.2 * std::min(1.0, 10 * area + 0.55);
        }
        const double base = 0.36 * sN + 0.26 * m.exposure + 0.18 * cN + bonus;
        const double score = (m.brightness < 0.06 || m.brightness > 0.96) ? 0.2 * base : base;
        QStringList notes;
        if (sN > 0.85)
            notes << QStringLiteral("Sharp");
        if (m.exposure > 0.7)
            notes << QStringLiteral("Well lit");
        if (cN > 0.6)
            notes << QStringLiteral("Colorful");
        if (m.faces.size() == 1)
            notes << QStringLiteral("Face");
        else if (m.faces.size() >= 2)
            notes << QString::number(m.faces.size()) + QStringLiteral(" faces");
        scored.push_back({score, i, notes.join(QStringLiteral(" \u00B7 "))});
    }
    // Stable, so equal scores stay in the order of the items, which for a scan is time order.
    std::stable_sort(
        scored.begin(), scored.end(), [](const Scored& a, const Scored& b) { return a.score > b.score; });
    QList<CoverCandidate> chosen;
    for (const Scored& s : scored) {
        if (chosen.size() >= keep)
            break;
        const Measured& it = items[s.index];
        const bool tooClose = std::any_of(chosen.begin(), chosen.end(),
            [&](const CoverCandidate& c) { return std::abs(c.time - it.time) < spacing; });
        if (tooClose)
            continue;
        // The id is new on every ranking, so the same frame found by two scans has two ids.
        chosen.append({QUuid::createUuid(), it.time, it.image, it.metrics.faces, s.score, s.notes});
    }
    return chosen;
}

} // namespace tx
