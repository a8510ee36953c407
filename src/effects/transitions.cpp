/*
 * Provides two image helpers that fall back to an input image when a filter gives nothing, and the
 * engine and preset catalogues. Each list is a function-local static and its identifier map is
 * built from it, so the first lookup by identifier builds both.
 */
#include "effects/transitions.h"

#include "effects/catalogue_index.h"
#include "effects/effect_filters.h"
#include "platform/image/filter.h"

namespace tx {

// An unknown filter becomes a hard cut at t = 0.5; a known one that yields no image gives b, even
// at t = 0.1.
Image tf(std::string_view filter, const Image& a, const Image& b, double t, const FilterParams& extra)
{
    if (!knownFilter(filter))
        return t < 0.5 ? a : b;
    FilterParams all = extra;
    all.set("inputImage", a);
    all.set("inputTargetImage", b);
    all.set("inputTime", t);
    const Image out = Filter::apply(filter, all);
    return out.isNull() ? b : out;
}

// Without a blend result the whole image is returned, with background and mask ignored.
Image masked(const Image& background, const Image& image, const Image& mask)
{
    const Image out = Filter::apply("CIBlendWithMask",
        {{"inputImage", image}, {"inputBackgroundImage", background}, {"inputMaskImage", mask}});
    return out.isNull() ? image : out;
}

const std::vector<TransitionEngine>& Transitions::engines()
{
    static const std::vector<TransitionEngine> list = makeTransitionEngines();
    return list;
}

const std::unordered_map<std::string, const TransitionEngine*>& Transitions::byID()
{
    // Calling engines() here completes the list first, so the list also outlives this map at exit.
    static const std::unordered_map<std::string, const TransitionEngine*> map
        = indexByID(engines(), "Transitions");
    return map;
}

const TransitionEngine* Transitions::find(std::string_view id)
{
    return findByID(byID(), id);
}

const std::vector<TransitionPreset>& Transitions::presets()
{
    static const std::vector<TransitionPreset> list = makeTransitionPresets();
    return list;
}

const std::unordered_map<std::string, const TransitionPreset*>& Transitions::presetByID()
{
    static const std::unordered_map<std::string, const TransitionPreset*> map
        = indexByID(presets(), "Transition presets");
    return map;
}

const TransitionPreset* Transitions::findPreset(std::string_view id)
{
    return findByID(presetByID(), id);
}

} // namespace tx
