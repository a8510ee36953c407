#include "effects/engine.h"

#include <algorithm>
#include <cmath>

namespace tx {

double renderedValue(const ParamSpec& param, double stored)
{
    if (!std::isfinite(stored))
        return param.def;
    // A table row without a width still gets a reach of kParamReach units.
    const double width = param.max > param.min ? param.max - param.min : 1.0;
    return std::clamp(stored, param.min - kParamReach * width, param.max + kParamReach * width);
}

namespace {
bool rendersAsStored(const RenderContext& c, const std::vector<ParamSpec>& params)
{
    for (const ParamSpec& param : params)
        if (const auto it = c.p.find(param.key);
            it != c.p.end() && renderedValue(param, it->second) != it->second)
            return false;
    return true;
}
} // namespace

RenderContext renderedContext(const RenderContext& c, const std::vector<ParamSpec>& params)
{
    RenderContext out = c;
    for (const ParamSpec& param : params)
        if (const auto it = out.p.find(param.key); it != out.p.end())
            it->second = renderedValue(param, it->second);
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
