// The effect engine model shared by every video effect catalogue: the per-frame input of a render
// and the engine record (identifier, labels, the descriptors of its parameters and the pure
// function that turns a picture into the effected picture). Engines are immutable and are called
// concurrently from the render threads.
#pragma once

#include "model/param_descriptor.h"
#include "platform/image/image.h"

#include <QUuid>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tx {

// How far beyond either end of its control range a stored value still renders as it is, in widths
// of the range. Wide enough for any value a person or a preset picks; narrow enough that every
// engine's maths stays finite, its radii and offsets a few frames long and its loops short.
inline constexpr double kParamReach = 4;

// The value an engine renders with for a stored value of a parameter: a value that is not a number, or is
// infinite, renders as the parameter's default; a finite one is limited to kParamReach range widths beyond
// the range. The stored value itself is never changed.
double renderedValue(const ParamDescriptor& param, double stored);

struct RenderSize {
    double width = 0;
    double height = 0;
};

// What an engine gets for one frame: clip-local time in seconds, the render frame size in pixels,
// every parameter evaluated at t, and for the look engines the media shown and the source time.
struct RenderContext {
    using Params = ParamValues;

    RenderContext() = default;
    RenderContext(double t, RenderSize size, Params p, std::optional<QUuid> mediaID = std::nullopt,
        std::optional<double> sourceTime = std::nullopt)
        : t(t)
        , size(size)
        , p(std::move(p))
        , mediaID(mediaID)
        , sourceTime(sourceTime)
    {
    }

    double t = 0;
    RenderSize size;
    Params p;
    std::optional<QUuid> mediaID;
    std::optional<double> sourceTime;

    // p[key], whatever its range. An engine's render sees every key of its table (withRenderedParams()
    // fills the absent ones with their defaults); a key outside the table that is absent reads 0.
    double v(std::string_view key) const
    {
        const auto it = p.find(key);
        return it == p.end() ? 0 : it->second;
    }
    // The frame rectangle, origin (0, 0); working coordinates (pixels, y up).
    ImageRect extent() const { return {0, 0, size.width, size.height}; }
    double cx() const { return size.width * 0.5; }
    double cy() const { return size.height * 0.5; }
};

// c with every parameter of params that it holds replaced by its renderedValue(); keys outside the
// table stay as they are.
RenderContext renderedContext(const RenderContext& c, const std::vector<ParamDescriptor>& params);

struct Engine {
    using Render = std::function<Image(const Image&, const RenderContext&)>;

    std::string id;
    std::string name;
    std::string category;
    std::vector<ParamDescriptor> params;
    // Pure: builds a recipe from the picture and the context, keeps no state, never fails. The
    // catalogues hand it out wrapped so that it always sees every parameter of its table, limited
    // (withRenderedParams()).
    Render render;
};

// The engine whose render first fills every parameter of its table that the context lacks with the
// parameter's default (the one place defaults live: the inspector and new instances start from the
// same value), then limits the context to the table (renderedContext()). Every catalogue list passes
// through it, so no caller can reach an engine with raw stored values or a missing parameter.
Engine withRenderedParams(Engine e);

} // namespace tx
