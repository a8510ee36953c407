// The effect engine model shared by every video effect catalogue: a parameter's descriptor, the
// per-frame input of a render, and the engine record (identifier, labels, parameters and the pure
// function that turns a picture into the effected picture). Engines are immutable and are called
// concurrently from the render threads.
#pragma once

#include "platform/image/image.h"

#include <QUuid>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tx {

// One parameter: its key in an effect instance's parameter map, the label beside its control, the
// control's range and the value a new instance starts from. The range bounds the control only:
// stored values outside it are kept as they are, and render as they are within renderedValue()'s
// reach.
struct ParamSpec {
    std::string key;
    std::string label;
    double min = 0;
    double max = 1;
    double def = 0;
};

// How far beyond either end of its control range a stored value still renders as it is, in widths
// of the range. Wide enough for any value a person or a preset picks; narrow enough that every
// engine's maths stays finite, its radii and offsets a few frames long and its loops short.
inline constexpr double kParamReach = 4;

// The value an engine renders with for a stored value of a parameter: a value that is not a number, or is
// infinite, renders as the parameter's default; a finite one is limited to kParamReach range widths beyond
// the range. The stored value itself is never changed.
double renderedValue(const ParamSpec& param, double stored);

struct RenderSize {
    double width = 0;
    double height = 0;
};

// What an engine gets for one frame: clip-local time in seconds, the render frame size in pixels,
// every parameter evaluated at t, and for the look engines the media shown and the source time.
struct RenderContext {
    using Params = std::map<std::string, double, std::less<>>;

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

    // p[key] when present (whatever its range), else the fallback.
    double v(std::string_view key, double fallback) const
    {
        const auto it = p.find(key);
        return it == p.end() ? fallback : it->second;
    }
    // The frame rectangle, origin (0, 0); working coordinates (pixels, y up).
    ImageRect extent() const { return {0, 0, size.width, size.height}; }
    double cx() const { return size.width * 0.5; }
    double cy() const { return size.height * 0.5; }
};

// c with every parameter of params that it holds replaced by its renderedValue(); keys outside the
// table stay as they are.
RenderContext renderedContext(const RenderContext& c, const std::vector<ParamSpec>& params);

struct Engine {
    using Render = std::function<Image(const Image&, const RenderContext&)>;

    std::string id;
    std::string name;
    std::string category;
    std::vector<ParamSpec> params;
    // Pure: builds a recipe from the picture and the context, keeps no state, never fails. The
    // catalogues hand it out wrapped so that it always sees renderedContext() of what it is given.
    Render render;
};

// The engine whose render first limits the context to its own table (renderedContext()). Every
// catalogue list passes through it, so no caller can reach an engine with raw stored values.
Engine withRenderedParams(Engine e);

} // namespace tx
