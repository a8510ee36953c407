#include "effects/engine.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tx {

double renderedValue(const ParamDescriptor& param, double stored)
{
    if (!std::isfinite(stored))
        return param.def;
    // A table row without a width still gets a reach of kParamReach units.
    const double width = param.max > param.min ? param.max - param.min : 1.0;
    return std::clamp(stored, param.min - kParamReach * width, param.max + kParamReach * width);
}

namespace {
// Every parameter of the table is present and renders as stored.
bool rendersAsStored(const RenderContext& c, const std::vector<ParamDescriptor>& params)
{
    for (const ParamDescriptor& param : params)
        if (const auto it = c.p.find(param.key);
            it == c.p.end() || renderedValue(param, it->second) != it->second)
            return false;
    return true;
}

void limit(ParamValues& p, const std::vector<ParamDescriptor>& params)
{
    for (const ParamDescriptor& param : params)
        if (const auto it = p.find(param.key); it != p.end())
            it->second = renderedValue(param, it->second);
}

RenderContext filledContext(const RenderContext& c, const std::vector<ParamDescriptor>& params)
{
    RenderContext out = c;
    out.p = withDefaults(std::move(out.p), params);
    limit(out.p, params);
    return out;
}
} // namespace

RenderContext renderedContext(const RenderContext& c, const std::vector<ParamDescriptor>& params)
{
    RenderContext out = c;
    limit(out.p, params);
    return out;
}

Engine withRenderedParams(Engine e)
{
    if (!e.render)
        return e;
    e.render = [params = e.params, render = std::move(e.render)](const Image& in, const RenderContext& c) {
        // The usual frame holds every parameter and nothing to limit: it renders without a copy of
        // its context.
        return rendersAsStored(c, params) ? render(in, c) : render(in, filledContext(c, params));
    };
    return e;
}

} // namespace tx
