#include "render/effect_hooks.h"

#include "effects/engines.h"
#include "effects/kernels.h"

#include <new>
#include <stdexcept>

namespace tx {

namespace {

std::optional<Image> renderEffect(
    const QString& engine, const Image& picture, const ClipLayer::EffectContext& c)
{
    const Engine* found = Engines::find(engine.toStdString());
    if (!found || !found->render)
        return std::nullopt;
    RenderContext::Params p;
    for (auto it = c.p.cbegin(); it != c.p.cend(); ++it)
        p.emplace(it.key().toStdString(), it.value());
    const RenderContext context(c.t, RenderSize {double(c.size.width()), double(c.size.height())},
        std::move(p), c.mediaID, c.sourceTime);
    // The engine limits the stored values it renders with (renderedContext()); building a recipe
    // allocates little, but a render thread must not end with an exception should memory run out:
    // the effect is skipped for this frame.
    Image out;
    try {
        out = found->render(picture, context);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    } catch (const std::length_error&) {
        return std::nullopt;
    }
    if (out.isNull())
        return std::nullopt;
    return out;
}

std::optional<Image> applyKey(const Image& picture, const KeySettings& key)
{
    // The key values are plain numbers, not keyframed.
    const bool chroma = key.mode == KeySettings::Mode::chroma;
    const ColorKernel* kernel = chroma ? K::chromaKey() : K::lumaKey();
    if (!kernel || picture.isNull())
        return std::nullopt;
    std::vector<ImageVector> args;
    if (chroma)
        args = {key.hue, key.tolerance, key.softness, key.spill};
    else
        args = {key.lumaLow, key.lumaHigh};
    Image out = kernel->apply(picture.extent(), {picture}, std::move(args));
    if (out.isNull())
        return std::nullopt;
    return out;
}

} // namespace

ClipLayer::EffectHooks effectHooks()
{
    return {
        renderEffect,
        [](const QString& engine) { return Engines::fullFrameIDs().contains(engine.toStdString()); },
        applyKey,
    };
}

} // namespace tx
