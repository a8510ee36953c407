// The transition engine record and the two picture helpers the engines are written with. An engine
// turns the outgoing and incoming pictures of a cut, a progress 0…1, the render size and the
// transition's parameters into the mixed picture. Engines are immutable, keep no state and are
// called concurrently from the render threads.
#pragma once

#include "effects/engine.h"
#include "platform/image/filter_params.h"
#include "platform/image/image.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace tx {

// A transition's parameter values by key; an absent key takes the engine's own fallback.
using TransitionParams = std::map<std::string, double, std::less<>>;

struct TransitionEngine {
    // (from, to, progress, frame size in pixels, parameters) → the mixed picture in the working
    // coordinates of the inputs, covering at least the frame. Pure; never fails.
    using Render = std::function<Image(const Image& from, const Image& to, double progress, RenderSize size,
        const TransitionParams& params)>;

    TransitionEngine(std::string id, std::string name, Render render)
        : id(std::move(id))
        , name(std::move(name))
        , render(std::move(render))
    {
    }
    // The display name is the identifier.
    TransitionEngine(std::string id, Render render)
        : id(id)
        , name(std::move(id))
        , render(std::move(render))
    {
    }

    std::string id;
    std::string name;
    Render render;
};

// Drives the named image-layer transition filter from a (time 0) to b (time 1) with the extra
// inputs set. A filter the layer lacks is a fault handled as knownFilter() says (effect_filters.h),
// cutting hard at the middle (a before 0.5, b from 0.5 on); a filter without output gives b.
Image tf(std::string_view filter, const Image& a, const Image& b, double t, const FilterParams& extra = {});

// image over background through mask ("CIBlendWithMask"): white shows image, black background,
// grey mixes the two linearly.
Image masked(const Image& background, const Image& image, const Image& mask);

} // namespace tx
