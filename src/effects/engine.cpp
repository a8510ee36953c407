#include "effects/engine.h"

#include <algorithm>
#include <cmath>

namespace tx {

double renderedValue(const ParamSpec& spec, double stored)
{
    if (!std::isfinite(stored))
        return spec.def;
    // A table row without a width still gets a reach of kParamReach units.
    const double width = spec.max > spec.min ? spec.max - spec.min : 1.0;
    return std::clamp(stored, spec.min - kParamReach * width, spec.max + kParamReach * width);
}

namespace {
bool rendersAsStored(const RenderContext& c, const std::vector<ParamSpec>& params)
{
    for (const ParamSpec& spec : params)
        if (const auto it = c.p.find(spec.key);
            it != c.p.end() && renderedValue(spec, it->second) != it->second)
            return false;
    return true;
}
} // namespace

RenderContext renderedContext(const RenderContext& c, const std::vector<ParamSpec>& params)
{
    RenderContext out = c;
    for (const ParamSpec& spec : params)
        if (const auto it = out.p.find(spec.key); it != out.p.end())
            it->second = renderedValue(spec, it->second);
    return out;
}

Engine withRenderedParams(Engine e)
{
    if (!e.render)
        return e;
    e.render = [params = e.params, render = std::move(e.render)](const Image& in, const RenderContext& c) {
        // The usual frame holds nothing to limit: it renders without a copy of its context.
        return rendersAsStored(c, params) ? render(in, c) : render(in, renderedContext(c, params));
    };
    return e;
}

} // namespace tx
