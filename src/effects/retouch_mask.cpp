#include "effects/retouch_mask.h"

#include "effects/effect_filters.h"
#include "platform/image/coverage_cache.h"
#include "platform/image/image_node.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <list>
#include <mutex>
#include <utility>

namespace tx {

namespace RTMask {

namespace {

// The pixels of the part (input 0) inside its bounds, those of the base (input 1) elsewhere.
class InPlaceNode : public ImageNode {
public:
    InPlaceNode(const Image& part, const Image& base, bool keepsAlpha)
        : ImageNode(part.extent().united(base.extent()), {part.node(), base.node()})
        , keepsAlpha_(keepsAlpha)
    {
    }

    // Where the part has the base's alpha, the node is opaque wherever the base is.
    bool opaqueOver(const PixelRect& r) const override
    {
        return keepsAlpha_ ? inputs()[1]->opaqueOver(r) : ImageNode::opaqueOver(r);
    }

    // The base's picture wherever the part does not reach.
    std::optional<Backdrop> backdrop(const PixelRect& r) const override
    {
        std::optional<Backdrop> b = inputs()[1]->backdrop(r);
        if (b)
            b->changed = b->changed.united(r.intersected(inputs()[0]->bounds()));
        return b;
    }

    // Inside the part, its pixels are the node's own: read in place where the part holds them (a
    // retouched face made in one pass), rather than copied tile by tile.
    std::optional<TileView> held(EvalContext& ctx, const PixelRect& r) const override
    {
        if (r.isEmpty() || !inputs()[0]->bounds().contains(r))
            return std::nullopt;
        return inputs()[0]->held(ctx, r);
    }

    void evaluate(EvalContext& ctx, const TileView& out) const override
    {
        const PixelRect r = out.rect.intersected(inputs()[0]->bounds());
        if (r == out.rect) {
            ctx.evaluateInto(*inputs()[0], out);
            return;
        }
        ctx.evaluateInto(*inputs()[1], out);
        if (r.isEmpty())
            return;
        const TileView s = ctx.input(*inputs()[0], r);
        for (int y = r.y; y < r.maxY(); ++y)
            std::copy_n(s.at(r.x, y), std::size_t(r.width) * 4, out.at(r.x, y));
    }

private:
    bool keepsAlpha_;
};

// One closed path through the polygon's points in bitmap space (rows top first): the bitmap's W × H
// pixels span R, so x scales by W / R.width and y by H / R.height.
QPainterPath pathOf(const Points& polygon, const ImageRect& R, int W, int H)
{
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    const double sx = W / R.width, sy = H / R.height;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const QPointF p((polygon[i].x - R.x) * sx, H - (polygon[i].y - R.y) * sy);
        if (i == 0)
            path.moveTo(p);
        else
            path.lineTo(p);
    }
    path.closeSubpath();
    return path;
}

void draw(QPainter& painter, const std::vector<Points>& polygons, double grey, double strokeHalf, bool fill,
    const ImageRect& R, int W, int H)
{
    const QColor c = QColor::fromRgbF(float(grey), float(grey), float(grey));
    const double s = (W / R.width + H / R.height) / 2;
    for (const Points& polygon : polygons) {
        if (polygon.size() < 2)
            continue;
        const QPainterPath path = pathOf(polygon, R, W, H);
        if (fill && polygon.size() > 2)
            painter.fillPath(path, c);
        if (strokeHalf > 0) {
            QPen pen(c, 2 * strokeHalf * s, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
            painter.strokePath(path, pen);
        }
    }
}

void appendPolygons(std::string& key, const std::vector<Points>& polygons)
{
    appendKey(key, double(polygons.size()));
    for (const Points& p : polygons) {
        appendKey(key, double(p.size()));
        for (const ImagePoint& q : p) {
            appendKey(key, q.x);
            appendKey(key, q.y);
        }
    }
}

// The Shapes drawn last, newest first: the masks of the faces of the frames in flight.
class RecentShapes {
public:
    std::optional<Shape> find(const std::string& key)
    {
        std::lock_guard guard(mutex_);
        for (auto it = shapes_.begin(); it != shapes_.end(); ++it)
            if (it->key == key) {
                shapes_.splice(shapes_.begin(), shapes_, it);
                return shapes_.front();
            }
        return std::nullopt;
    }
    void clear()
    {
        std::lock_guard guard(mutex_);
        shapes_.clear();
    }
    void add(const Shape& s)
    {
        std::lock_guard guard(mutex_);
        shapes_.push_front(s);
        if (shapes_.size() > kKept)
            shapes_.pop_back();
    }

private:
    static constexpr std::size_t kKept = 16; // a few engines' masks of a few faces each
    std::mutex mutex_;
    std::list<Shape> shapes_;
};

RecentShapes& recentShapes()
{
    static RecentShapes recent;
    return recent;
}

std::optional<Shape> drawShapes(const std::vector<Points>& polygons, double grow,
    const std::vector<Points>& cut, double cutGrow, const std::vector<Points>& dim, double feather,
    double maxSide)
{
    // The union of the polygons' bounds, taken over their points: a line's or a point's bounds have
    // no area, which a rectangle union would drop.
    bool any = false;
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    for (const Points& p : polygons)
        for (const ImagePoint& q : p) {
            x0 = any ? std::min(x0, q.x) : q.x;
            x1 = any ? std::max(x1, q.x) : q.x;
            y0 = any ? std::min(y0, q.y) : q.y;
            y1 = any ? std::max(y1, q.y) : q.y;
            any = true;
        }
    if (!any)
        return std::nullopt;
    ImageRect R {x0, y0, x1 - x0, y1 - y0};
    if (!(R.width > 1) || !(R.height > 1) || !std::isfinite(R.width) || !std::isfinite(R.height))
        return std::nullopt;
    const double out = 2.5 * feather + grow + 2;
    const double left = std::floor(R.x - out), bottom = std::floor(R.y - out);
    R = {left, bottom, std::ceil(R.maxX() + out) - left, std::ceil(R.maxY() + out) - bottom};
    const double s = std::min(1.0, maxSide / std::max(R.width, R.height));
    const int W = std::max(4, int(std::ceil(R.width * s))), H = std::max(4, int(std::ceil(R.height * s)));

    QImage bitmap(W, H, QImage::Format_Grayscale8);
    if (bitmap.isNull())
        return std::nullopt;
    bitmap.fill(0);
    {
        QPainter painter(&bitmap);
        painter.setRenderHint(QPainter::Antialiasing, true);
        draw(painter, polygons, 1, grow, true, R, W, H);
        draw(painter, dim, 0.35, 0, true, R, W, H);
        draw(painter, cut, 0, cutGrow, true, R, W, H);
    }
    Image image = Image::fromQImage(bitmap);
    if (image.isNull())
        return std::nullopt;
    // Feathered on the bitmap, before it is stretched: a stretch and a blur commute, and the bitmap
    // holds s² as many pixels as its rectangle (its edges clamped, as the rectangle's were).
    if (feather > 0.5) {
        const ImageRect drawn {0, 0, double(W), double(H)};
        const double scale = (W / R.width + H / R.height) / 2;
        image = image.cropped(drawn).clampedToExtent().applyingGaussianBlur(feather * scale).cropped(drawn);
    }
    image = image.transformed(AffineTransform::scale(R.width / W, R.height / H).translatedBy(R.x, R.y));
    return Shape {image.cropped(R), R, W, H, {}};
}

} // namespace

std::optional<Shape> shapes(const std::vector<Points>& polygons, double grow, const std::vector<Points>& cut,
    double cutGrow, const std::vector<Points>& dim, double feather, double maxSide)
{
    std::string key;
    for (const double v : {grow, cutGrow, feather, maxSide})
        appendKey(key, v);
    for (const std::vector<Points>* list : {&polygons, &cut, &dim})
        appendPolygons(key, *list);
    if (std::optional<Shape> s = recentShapes().find(key))
        return s;
    std::optional<Shape> s = drawShapes(polygons, grow, cut, cutGrow, dim, feather, maxSide);
    if (s) {
        s->key = std::move(key);
        recentShapes().add(*s);
    }
    return s;
}

namespace {
// Room for the face masks of several frames in flight (about 1 MB each for a face 400 px wide).
CoverageCache& keptMasks()
{
    static CoverageCache masks(CoverageCache::Limits {std::size_t(64) << 20, 16, 300, 4});
    return masks;
}
} // namespace

Image kept(const Shape& shape, const ImageRect& r)
{
    CoverageCache& masks = keptMasks();
    std::string key = shape.key;
    for (const double v : {r.x, r.y, r.width, r.height})
        appendKey(key, v);
    // The kept values are the image's green, which equals its red: the polygons are drawn in grey
    // and every later step treats the channels alike. Laid over black, so that the kept mask covers
    // all of r and a kernel reading it over r finds every pixel there (0 beyond the shape's rect).
    return masks.kept(overBlack(shape.image, r), std::move(key), r);
}

void clearKept()
{
    recentShapes().clear();
    keptMasks().clear();
}

Image spot(ImagePoint centre, double r, double squash)
{
    const Image g = f("CIRadialGradient", Image(),
        {{"inputCenter", ImageVector(0, 0)}, {"inputRadius0", 0.0}, {"inputRadius1", r},
            {"inputColor0", ImageColor::white()}, {"inputColor1", ImageColor::black()}});
    if (g.isNull())
        return g;
    return g.transformed(AffineTransform::scale(1, squash).translatedBy(centre.x, centre.y))
        .cropped({centre.x - r, centre.y - r * squash, 2 * r, 2 * r * squash});
}

Image overBlack(const Image& mask, const ImageRect& r)
{
    return mask.compositedOver(Image::color(ImageColor::black())).cropped(r);
}

Image blend(const Image& processed, const Image& base, const Image& mask, const ImageRect& rect)
{
    const ImageRect r = rect.intersected(base.extent());
    if (r.isEmpty())
        return base;
    const Image blended = f("CIBlendWithMask", processed.cropped(r),
        {{"inputBackgroundImage", base.cropped(r)}, {"inputMaskImage", overBlack(mask, r)}});
    return inPlace(blended, r, base);
}

Image inPlace(const Image& part, const ImageRect& rect, const Image& base, bool keepsAlpha)
{
    const Image inside = part.cropped(rect);
    if (inside.isNull() || inside.extent().isEmpty())
        return base;
    if (base.isNull())
        return inside;
    return Image(std::make_shared<InPlaceNode>(inside, base, keepsAlpha));
}

} // namespace RTMask

} // namespace tx
