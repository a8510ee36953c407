#include "render/clip_layer.h"

#include "model/fade_gain.h"
#include "model/project.h"
#include "platform/image/feathered_shape.h"
#include "platform/image/filter.h"
#include "platform/sys/frame_rule.h"
#include "render/mask_extras.h"

#include <QSet>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace tx {

namespace {

ImageRect frameOf(QSize size)
{
    return {0, 0, double(size.width()), double(size.height())};
}

// Seconds of composition time around a clip's drawn stretch within which its last frame is kept, and
// behind the time drawn within which a layer drawing forward keeps a still or a title it drew.
// The frames in flight at once lie a few frames apart, so a second covers them at any frame rate,
// while playback or an export that has moved on lets go of the clips behind it: a timeline of
// thousands of short clips would otherwise hold a decoded frame of every one.
constexpr double kLastFrameReach = 1.0;

} // namespace

ClipLayer::ClipLayer(EffectHooks hooks, Drawing drawing)
    : hooks_(std::move(hooks))
    , drawing_(drawing)
{
}

namespace {

// The rectangle an image of extent e fills when fitted (see ClipLayer::fit), and its scale factor.
std::pair<ImageRect, double> fitOf(const ImageRect& e, QSize size, double pixelAspect)
{
    const double pa = pixelAspect > 0 && std::isfinite(pixelAspect) ? pixelAspect : 1;
    const double W = size.width(), H = size.height();
    const double k = std::min(W / (e.width * pa), H / e.height);
    const double w = e.width * pa * k, h = e.height * k;
    return {{(W - w) / 2, (H - h) / 2, w, h}, k};
}

ImageRect fitRect(const Image& image, QSize size, double pixelAspect)
{
    return fitOf(image.extent(), size, pixelAspect).first;
}

} // namespace

Image ClipLayer::fit(const Image& image, QSize size, double pixelAspect)
{
    const ImageRect e = image.extent();
    if (!(e.width > 0) || !(e.height > 0) || e.isInfinite())
        return image;
    const double pa = pixelAspect > 0 && std::isfinite(pixelAspect) ? pixelAspect : 1;
    const double W = size.width(), H = size.height();
    const auto [rect, k] = fitOf(e, size, pa);
    const double w = rect.width, h = rect.height;
    const AffineTransform t
        = AffineTransform::translation(-e.x, -e.y).scaledBy(k * pa, k).translatedBy((W - w) / 2, (H - h) / 2);
    if (t.isIdentity())
        return image;
    // Sampled from the clamped picture and cut to the fitted rectangle, so the edges stay hard
    // (an opaque picture stays opaque up to the bars) instead of fading into the transparency
    // around the source.
    return image.clampedToExtent().transformed(t).cropped({(W - w) / 2, (H - h) / 2, w, h});
}

Image ClipLayer::applyMask(const Image& image, const MaskSettings& mask, double t, QSize size,
    CoverageCache* cache, const std::string& owner)
{
    if (MaskExtras::wanted(mask))
        return MaskExtras::apply(image, mask, t, size, cache, owner);
    const ImageRect frame = frameOf(size);
    const double W = size.width(), H = size.height();
    const double cx = mask.cx.at(t), cy = mask.cy.at(t), mw = mask.w.at(t), mh = mask.h.at(t);
    const ImageRect r {W * (cx - mw / 2), H * (cy - mh / 2), mw * W, mh * H};
    const double m = std::min(r.width, r.height);
    Image shape;
    if (mask.shape == MaskSettings::Shape::rectangle) {
        shape = Image::color(ImageColor::white()).cropped(r);
    } else {
        // A disc with a half-pixel soft rim, stretched to the rectangle's sides; clear beyond the
        // rectangle (a pixel more for the bilinear sampling of the stretch).
        const Image disc = Filter::apply("CIRadialGradient",
            {{"inputCenter", ImageVector {r.midX(), r.midY()}}, {"inputRadius0", m * 0.5 - 0.5},
                {"inputRadius1", m * 0.5}, {"inputColor0", ImageColor::white()},
                {"inputColor1", ImageColor::clear()}});
        shape = disc.transformed(AffineTransform::translation(-r.midX(), -r.midY())
                                     .scaledBy(r.width / std::max(m, 1.0), r.height / std::max(m, 1.0))
                                     .translatedBy(r.midX(), r.midY()))
                    .cropped(MaskExtras::reach(r, 0, size));
    }
    // The mask's green channel is its coverage: the white shape's own green where the shape lies
    // on black. Unless inverted, and where the blur cannot reach the frame's edge (so its clamp
    // changes nothing), the shape serves as the mask without the black ground.
    const double margin = MaskExtras::reachMargin(mask.feather);
    const ImageRect grown = r.insetBy(-margin, -margin);
    Image coverage;
    if (!mask.invert && r.width > 0 && r.height > 0
        && (mask.feather <= 0.5 || grown.intersected(frame) == grown)) {
        coverage = mask.feather > 0.5 ? shape.applyingGaussianBlur(mask.feather) : shape;
    } else {
        coverage = shape.compositedOver(Image::color(ImageColor::black())).cropped(frame);
        if (mask.feather > 0.5)
            coverage = coverage.clampedToExtent().applyingGaussianBlur(mask.feather).cropped(frame);
        if (mask.invert)
            coverage = coverage.applyingFilter("CIColorInvert");
    }
    if (cache) {
        // Everything the coverage's pixels follow from: the shape, its rectangle at this time,
        // the feather, the inversion and the frame.
        std::string key = "plain";
        for (const double v :
            {double(mask.shape), r.x, r.y, r.width, r.height, mask.feather, double(mask.invert), W, H})
            appendKey(key, v);
        coverage = cache->kept(coverage, std::move(key),
            mask.invert ? frame : MaskExtras::reach(r, mask.feather, size), owner + "plain",
            MaskExtras::featheredFill(mask.shape == MaskSettings::Shape::rectangle
                    ? FeatheredShape::Kind::box
                    : FeatheredShape::Kind::ellipse,
                r, 0, mask.feather, mask.invert, size));
    }
    // Without a background the mask blend leaves the picture transparent where the mask is
    // black, as over a clear frame, and weighs by the mask alone.
    const Image out = Filter::apply("CIBlendWithMask", {{"inputImage", image}, {"inputMaskImage", coverage}});
    if (out.isNull())
        return image;
    // Not inverted, nothing outside the mask's reach shows: the layer ends there, so neither its
    // picture nor its mask is computed beyond it.
    return mask.invert ? out : out.cropped(MaskExtras::reach(r, mask.feather, size));
}

double ClipLayer::effectSourceTime(const Clip& clip, const Project& project, double local)
{
    const std::optional<MediaItem> item = project.mediaItem(clip.mediaID);
    if (item && item->isImage && !item->animated.value_or(false))
        return 0;
    return clip.speed * local + clip.inPoint;
}

double ClipLayer::opacity(const Clip& clip, double local, double frameLength)
{
    double o = clip.transform.opacity.at(local);
    // A picture's fade out reaches nothing at the start of the clip's last frame, so that frame is
    // black as the first frame of a fade in is; the sound's reaches silence at the clip's end.
    const double fadeOut = clip.fadeOut.value_or(0);
    const double lastFrame = std::clamp(frameLength, 0.0, std::max(fadeOut, 0.0));
    const FadeGain fade
        = FadeGain::at(clip.fadeIn.value_or(0), fadeOut - lastFrame, clip.duration - lastFrame, local);
    o *= fade.in;
    o *= fade.out;
    if (fadeOut > 0 && local + FrameRule::kSlack * lastFrame >= clip.duration - lastFrame)
        o = 0;
    return o;
}

void ClipLayer::forgetClipsOutside(const Project& project)
{
    // Called with lastLock_ held. A project value is immutable while it is drawn, so its address
    // changes with every edit; a reused address only delays the next clean-up.
    if (lastProject_ == &project)
        return;
    lastProject_ = &project;
    if (lastFrame_.isEmpty())
        return;
    QSet<QUuid> present;
    for (const Track& track : project.tracks)
        for (const Clip& c : track.clips)
            present.insert(c.id);
    for (auto it = lastFrame_.begin(); it != lastFrame_.end();)
        it = present.contains(it.key()) ? std::next(it) : lastFrame_.erase(it);
}

void ClipLayer::forgetClipsAwayFrom(double t)
{
    // Called with lastLock_ held.
    for (auto it = lastFrame_.begin(); it != lastFrame_.end();) {
        const bool near = t >= it->from - kLastFrameReach && t <= it->until + kLastFrameReach;
        it = near ? std::next(it) : lastFrame_.erase(it);
    }
}

std::optional<Image> ClipLayer::picture(const Clip& clip, double local, const Project& project, QSize size,
    const FrameRenderer::Source& source, bool& opaque, std::optional<Placement>* placed)
{
    opaque = false;
    if (placed)
        placed->reset();
    const ImageRect frame = frameOf(size);
    const double t = clip.start + local;
    if (drawing_ == Drawing::forward) {
        stills_.forgetDrawnBefore(t - kLastFrameReach);
        titles_.forgetDrawnBefore(t - kLastFrameReach);
    }
    switch (clip.kind) {
    case Clip::ClipKind::title:
        return titles_.titleImage(clip.title.value_or(TitleSettings()), size, t);
    case Clip::ClipKind::color: {
        const RGBA c = clip.solid.value_or(RGBA {0, 0, 0, 1});
        opaque = c.a >= 1;
        return Image::color(ImageColor {c.r, c.g, c.b, std::clamp(c.a, 0.0, 1.0)}).cropped(frame);
    }
    case Clip::ClipKind::media:
        break;
    }
    const std::optional<MediaItem> item = project.mediaItem(clip.mediaID);
    if (!item)
        return std::nullopt;
    if (item->isImage) {
        // Animated pictures come through the media-ingest seam later; until then their first
        // frame decodes as a still.
        (void)local;
        const std::optional<Image> still = stills_.still(item->url, t);
        if (!still)
            return std::nullopt;
        return fit(*still, size);
    }
    const std::optional<FrameRenderer::SourceFrame> frameNow = source ? source(clip.id) : std::nullopt;
    const std::lock_guard guard(lastLock_);
    forgetClipsOutside(project);
    forgetClipsAwayFrom(t);
    if (frameNow && !frameNow->image.isNull()) {
        const Image fitted = fit(frameNow->image, size, frameNow->pixelAspect);
        opaque = frameNow->opaque && fitted.sameRecipe(frameNow->image)
            && fitted.extent() == ImageRect {0, 0, double(size.width()), double(size.height())};
        lastFrame_.insert(clip.id, LastFrame {fitted, clip.start, std::max(clip.end(), t)});
        if (placed && frameNow->opaque)
            *placed = Placement {frameNow->image, fitRect(frameNow->image, size, frameNow->pixelAspect)};
        return fitted;
    }
    if (const auto it = lastFrame_.find(clip.id); it != lastFrame_.end()) {
        it->until = std::max(it->until, t);
        return it->image;
    }
    return std::nullopt;
}

Image ClipLayer::effects(
    const Clip& clip, Image current, double local, const Project& project, QSize size) const
{
    // Effect engines plug in here; without them every effect is skipped.
    if (!hooks_.render || clip.effects.isEmpty())
        return current;
    const ImageRect frame = frameOf(size);
    const double sourceTime = effectSourceTime(clip, project, local);
    for (const EffectInstance& fx : clip.effects) {
        if (!fx.enabled)
            continue;
        EffectContext context {local, size, {}, clip.mediaID, sourceTime};
        for (auto it = fx.params.cbegin(); it != fx.params.cend(); ++it)
            context.p.insert(it.key(), it.value().at(local));
        const std::optional<Image> out = hooks_.render(fx.engine, current, context);
        if (!out || out->isNull())
            continue;
        const bool fullFrame = hooks_.isFullFrame && hooks_.isFullFrame(fx.engine);
        const bool meetsFrame = !out->extent().intersected(frame).isEmpty();
        const Image cropped = out->cropped(fullFrame || !meetsFrame ? frame : current.extent());
        const double mix = fx.mix.at(local);
        if (mix >= 0.999) {
            current = cropped;
            continue;
        }
        const Image mixed = Filter::apply("CIDissolveTransition",
            {{"inputImage", current}, {"inputTargetImage", cropped}, {"inputTime", mix}});
        if (!mixed.isNull())
            current = mixed;
    }
    return current;
}

std::optional<Image> ClipLayer::processed(const Clip& clip, double t, const Project& project, QSize size,
    const FrameRenderer::Source& source, bool* opaqueFullFrame, std::optional<Placement>* placement)
{
    const double local = t - clip.start;
    const double W = size.width(), H = size.height();
    bool opaque = false;
    std::optional<Placement> placed;
    std::optional<Image> fetched
        = picture(clip, local, project, size, source, opaque, placement ? &placed : nullptr);
    if (opaqueFullFrame)
        *opaqueFullFrame = false;
    if (placement)
        placement->reset();
    if (!fetched)
        return std::nullopt;
    Image layer = *fetched;
    const Image untouched = layer;

    if (clip.key.enabled && hooks_.key)
        if (const std::optional<Image> keyed = hooks_.key(layer, clip.key); keyed && !keyed->isNull())
            layer = *keyed;

    layer = effects(clip, layer, local, project, size);
    if (!layer.sameRecipe(untouched))
        placed.reset(); // keyed or through an effect

    if (clip.flipX.value_or(false))
        layer = layer.transformed(
            AffineTransform::translation(-W / 2, 0).scaledBy(-1, 1).translatedBy(W / 2, 0));

    const ClipTransform& tr = clip.transform;
    const double s = tr.scale.at(local), r = tr.rotation.at(local) * std::numbers::pi / 180;
    const double x = tr.x.at(local), y = tr.y.at(local);
    if (clip.flipX.value_or(false) || r != 0 || !(s > 0) || clip.mask.enabled)
        placed.reset();
    else if (placed) // about the frame's centre, as the transform below
        placed->rect = {(placed->rect.x - W / 2) * s + W / 2 + x, (placed->rect.y - H / 2) * s + H / 2 + y,
            placed->rect.width * s, placed->rect.height * s};
    if (s != 1 || r != 0 || x != 0 || y != 0)
        layer = layer.transformed(AffineTransform::translation(-W / 2, -H / 2)
                                      .rotatedBy(r)
                                      .scaledBy(s, s)
                                      .translatedBy(x + W / 2, y + H / 2));

    if (clip.mask.enabled)
        layer = applyMask(layer, clip.mask, local, size, &masks_, clip.id.toRfc4122().toStdString());

    const double o = opacity(clip, local, project.settings.fps > 0 ? 1.0 / double(project.settings.fps) : 0);
    if (o < 0.999)
        layer = layer.applyingFilter(
            "CIColorMatrix", {{"inputAVector", ImageVector {0, 0, 0, std::max(o, 0.0)}}});
    layer = layer.cropped(frameOf(size));
    if (opaqueFullFrame)
        *opaqueFullFrame = opaque && layer.sameRecipe(untouched);
    if (placement && placed && o >= 0.999)
        *placement = std::move(placed);
    return layer;
}

std::size_t ClipLayer::lastFrameCount() const
{
    const std::lock_guard guard(lastLock_);
    return std::size_t(lastFrame_.size());
}

} // namespace tx
