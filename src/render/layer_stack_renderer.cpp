#include "render/layer_stack_renderer.h"

#include "model/project.h"
#include "platform/image/colour_chain.h"
#include "platform/image/dissolve_node.h"
#include "platform/image/filter.h"
#include "render/picture_in_picture_node.h"

#include <algorithm>
#include <cmath>

namespace tx {

namespace {

// Whether a transition's picture is a plain dissolve between two pictures, or one of them whole
// (a dissolve at its ends): of two opaque full-frame layers, it is one too.
bool dissolves(const Image& mixed, const Image& from, const Image& to)
{
    if (mixed.sameRecipe(from) || mixed.sameRecipe(to))
        return true;
    const auto* d = dynamic_cast<const DissolveNode*>(mixed.node().get());
    return d && d->from() == from.node() && d->to() == to.node();
}

} // namespace

LayerStackRenderer::LayerStackRenderer(
    ClipLayer::EffectHooks effects, TransitionHook transitions, ClipLayer::Drawing drawing)
    : effects_(std::move(effects))
    , layers_(std::make_unique<ClipLayer>(effects_, drawing))
    , transitions_(std::move(transitions))
{
}

std::shared_ptr<const FrameRenderer> LayerStackRenderer::withOwnCaches() const
{
    return std::make_shared<LayerStackRenderer>(effects_, transitions_, ClipLayer::Drawing::forward);
}

Image LayerStackRenderer::composite(const Image& layer, const Image& below, BlendMode mode)
{
    const std::optional<QString> filter = ciFilter(mode);
    if (!filter)
        return layer.compositedOver(below);
    const Image blended
        = Filter::apply(filter->toStdString(), {{"inputImage", layer}, {"inputBackgroundImage", below}});
    return blended.isNull() ? layer.compositedOver(below) : blended;
}

Image LayerStackRenderer::render(const Project& project, double t, QSize size, const Source& source) const
{
    layers_->masks().frameDrawn();
    const ImageRect frame {0, 0, double(size.width()), double(size.height())};
    const Image clear = Image::color(ImageColor::clear()).cropped(frame);
    const RGBA& bg = project.settings.background;
    Image result = Image::color(ImageColor {bg.r, bg.g, bg.b, 1}).cropped(frame); // always opaque
    // The background's premultiplied colour, as its node holds it, while nothing is drawn over it.
    const float background[3] = {float(bg.r), float(bg.g), float(bg.b)};
    bool onBackground = true;
    // The frame so far as source frames alone, while it is: an opaque full-frame layer, then at
    // most one source frame placed over it (a picture in picture).
    std::optional<Image> base;
    std::optional<ClipLayer::Placement> inset;

    for (const Track& track : project.videoLayersBottomUp()) {
        if (track.hidden)
            continue;
        QList<const Clip*> clips;
        clips.reserve(track.clips.size());
        for (const Clip& c : track.clips)
            clips.push_back(&c);
        std::stable_sort(
            clips.begin(), clips.end(), [](const Clip* a, const Clip* b) { return a->start < b->start; });

        for (qsizetype i = 0; i < clips.size(); ++i) {
            const Clip& c = *clips[i];
            if (!c.contains(t))
                continue;
            bool opaque = false;
            std::optional<ClipLayer::Placement> placed;
            std::optional<Image> layer;
            const std::optional<TransitionInstance>& tr = c.transitionIn;
            if (tr && transitions_ && t < c.start + tr->duration) {
                const double p = std::clamp((t - c.start) / std::max(tr->duration, 0.01), 0.0, 1.0);
                Image from = clear;
                bool fromOpaque = false, toOpaque = false;
                if (i > 0 && std::abs(clips[i - 1]->end() - c.start) < kAdjacency)
                    from = layers_->processed(*clips[i - 1], t, project, size, source, &fromOpaque)
                               .value_or(clear);
                const Image to = layers_->processed(c, t, project, size, source, &toOpaque).value_or(clear);
                if (const std::optional<Image> mixed
                    = transitions_(tr->engine, from, to, p, size, tr->params)) {
                    layer = mixed->cropped(frame);
                    opaque = fromOpaque && toOpaque && dissolves(*layer, from, to);
                } else
                    layer = layers_->processed(c, t, project, size, source, &opaque);
            } else {
                layer = layers_->processed(c, t, project, size, source, &opaque, &placed);
            }
            if (!layer)
                continue;
            const bool normal = c.blend == BlendMode::normal;
            if (opaque && normal) {
                base = *layer;
                inset.reset();
            } else if (base && !inset && placed && normal) {
                inset = std::move(placed);
            } else {
                base.reset();
                inset.reset();
            }
            // An opaque full-frame layer in normal mode hides everything below: nothing to blend. A
            // colour look covering the frame laid straight over the background takes the composite
            // as one more stage of its pass.
            std::optional<Image> overBackground;
            if (!opaque && normal && onBackground)
                overBackground = colourChainOver(*layer, background, frame);
            result = opaque && normal ? *layer
                : overBackground      ? *overBackground
                                      : composite(*layer, result, c.blend).cropped(frame);
            onBackground = false;
        }
    }
    if (base && inset)
        return Image(std::make_shared<PictureInPictureNode>(result, *base, inset->picture, inset->rect));
    return result;
}

} // namespace tx
