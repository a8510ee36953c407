/*
 * Maps and blends faces, and builds the polygons and measures taken from their landmark points.
 * Mapping and blending treat the box and the eight lists separately, so a list that can't be
 * blended point by point doesn't affect the rest. The outline and chin builders rest on the small
 * measures here and expect y up. They look at how many points a list has before relying on it,
 * since a face may come with a box alone.
 */
#include "platform/vision/rt_face.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace tx {

namespace {

Points mapped(const Points& points, const ImageRect& r)
{
    Points out;
    out.reserve(points.size());
    for (const ImagePoint& p : points)
        out.push_back({r.minX() + p.x * r.width, r.minY() + p.y * r.height});
    return out;
}

// Points are paired by index, so lists of different length can't be blended and the nearer one is
// taken whole.
Points mixed(const Points& a, const Points& b, double t)
{
    if (a.size() != b.size())
        return t < 0.5 ? a : b;
    Points out(a.size());
    for (std::size_t i = 0; i < a.size(); ++i)
        out[i] = {a[i].x + (b[i].x - a[i].x) * t, a[i].y + (b[i].y - a[i].y) * t};
    return out;
}

double mix(double a, double b, double t)
{
    return a + (b - a) * t;
}

} // namespace

RTFace RTFace::inPixels(const ImageRect& r) const
{
    RTFace f;
    // The origin is scaled and shifted, the size only scaled.
    f.box = {
        r.minX() + box.x * r.width, r.minY() + box.y * r.height, box.width * r.width, box.height * r.height};
    f.contour = mapped(contour, r);
    f.leftEye = mapped(leftEye, r);
    f.rightEye = mapped(rightEye, r);
    f.leftBrow = mapped(leftBrow, r);
    f.rightBrow = mapped(rightBrow, r);
    f.nose = mapped(nose, r);
    f.outerLips = mapped(outerLips, r);
    f.innerLips = mapped(innerLips, r);
    return f;
}

RTFace RTFace::lerp(const RTFace& o, double t) const
{
    RTFace f;
    f.box = {mix(box.x, o.box.x, t), mix(box.y, o.box.y, t), mix(box.width, o.box.width, t),
        mix(box.height, o.box.height, t)};
    f.contour = mixed(contour, o.contour, t);
    f.leftEye = mixed(leftEye, o.leftEye, t);
    f.rightEye = mixed(rightEye, o.rightEye, t);
    f.leftBrow = mixed(leftBrow, o.leftBrow, t);
    f.rightBrow = mixed(rightBrow, o.rightBrow, t);
    f.nose = mixed(nose, o.nose, t);
    f.outerLips = mixed(outerLips, o.outerLips, t);
    f.innerLips = mixed(innerLips, o.innerLips, t);
    return f;
}

namespace RTGeo {

ImageRect bounds(const Points& points)
{
    if (points.empty())
        return ImageRect::null();
    double x0 = points[0].x, x1 = x0, y0 = points[0].y, y1 = y0;
    for (const ImagePoint& p : points) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

bool mid(const Points& points, ImagePoint& out)
{
    if (points.empty())
        return false;
    double x = 0, y = 0;
    for (const ImagePoint& p : points) {
        x += p.x;
        y += p.y;
    }
    out = {x / double(points.size()), y / double(points.size())};
    return true;
}

double dist(ImagePoint a, ImagePoint b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

double area(const Points& points)
{
    if (points.size() < 3)
        return 0;
    double sum = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const ImagePoint& a = points[i];
        // The index wraps so that the last point joins the first and closes the polygon.
        const ImagePoint& b = points[(i + 1) % points.size()];
        sum += a.x * b.y - b.x * a.y;
    }
    // The sum's sign depends on the winding direction; the absolute value makes either order give
    // the same area.
    return std::abs(sum) / 2;
}

double maxY(const Points& points)
{
    // Starting from the lowest double lets an empty brow list lose the comparison in
    // faceOutline().
    double y = std::numeric_limits<double>::lowest();
    for (const ImagePoint& p : points)
        y = std::max(y, p.y);
    return y;
}

Points faceOutline(const RTFace& face)
{
    const ImageRect& box = face.box;
    const Points& c = face.contour;
    // The jaw line is used only with at least five points and ends further apart than 0.4 of the
    // box width; otherwise an ellipse stands in.
    if (c.size() > 4 && dist(c.front(), c.back()) > 0.4 * box.width) {
        const ImagePoint F = c.front(), L = c.back();
        const ImagePoint M {(F.x + L.x) / 2, (F.y + L.y) / 2};
        const ImagePoint v {L.x - M.x, L.y - M.y};
        // A perpendicular to the line between the jaw ends, turned round if it points to the side
        // the lips are on. With ends (0,0) and (10,0) and lips at (5,-4), n stays (0,5), towards
        // the forehead.
        ImagePoint n {-v.y, v.x};
        ImagePoint lips;
        if (mid(face.outerLips, lips) && (lips.y - M.y) * v.x > (lips.x - M.x) * v.y)
            n = {v.y, -v.x};
        const double top = std::max({maxY(face.leftBrow), maxY(face.rightBrow), box.maxY()});
        // Height of the forehead arc above the jaw ends. For a box 100 high whose top lies 20
        // above M it is max(35, 20 + 28) = 48.
        const double R = std::max(0.35 * box.height, (top - M.y) + 0.28 * box.height);
        const double len = std::max(std::hypot(n.x, n.y), 0.001);
        const ImagePoint U {R * n.x / len, R * n.y / len};
        Points out = c;
        // Half an ellipse in 15 degree steps from the last jaw point back to the first. Steps 0
        // and 12 would repeat those two points, so they are left out; step 6 is the crown, M + U.
        for (int i = 1; i <= 11; ++i) {
            const double a = i * std::numbers::pi / 12;
            out.push_back(
                {M.x + std::cos(a) * v.x + std::sin(a) * U.x, M.y + std::cos(a) * v.y + std::sin(a) * U.y});
        }
        return out;
    }
    Points out;
    out.reserve(28);
    for (int i = 0; i < 28; ++i) {
        const double th = double(i) / 28 * 2 * std::numbers::pi;
        // Slightly wider than the box and raised: it runs from 0.58 of the height below the middle
        // to 0.70 above it.
        out.push_back({box.midX() + std::cos(th) * box.width * 0.52,
            box.midY() + 0.06 * box.height + std::sin(th) * box.height * 0.64});
    }
    return out;
}

Points chin(const RTFace& face)
{
    if (face.contour.size() <= 4 || face.outerLips.size() <= 2)
        return {};
    ImagePoint lips;
    // The result needs no check, as the lip list has more than two points here.
    mid(face.outerLips, lips);
    const ImageRect lb = bounds(face.outerLips);
    Points kept;
    for (const ImagePoint& p : face.contour)
        if (p.y < lips.y)
            kept.push_back(p);
    if (kept.size() <= 2)
        return {};
    // The closing edge runs along lip height, starting on the side where the kept jaw points end.
    // The other order would make the polygon cross itself.
    if (!(kept.back().x > kept.front().x)) {
        kept.push_back({lb.minX(), lips.y});
        kept.push_back({lb.maxX(), lips.y});
    } else {
        kept.push_back({lb.maxX(), lips.y});
        kept.push_back({lb.minX(), lips.y});
    }
    return kept;
}

} // namespace RTGeo

} // namespace tx
