// A transition preset: a named, ready-made variant that pairs one transition engine with fixed
// parameter values. Pure data; the catalogue of them is Transitions::presets().
#pragma once

#include "effects/transition_engine.h"

#include <cstddef>
#include <functional>
#include <string>

namespace tx {

struct TransitionPreset {
    std::string id; // "t." + the name lower-cased, blanks as "-"
    std::string name; // unique in the catalogue
    std::string category; // "Dissolve", "Wipe", "Push", "Slide", "Motion" or "Stylized"
    std::string engine; // a TransitionEngine id
    TransitionParams params;

    bool operator==(const TransitionPreset&) const = default;

    // The identifier a preset of this name carries.
    static std::string idFor(const std::string& name);
};

} // namespace tx

template <> struct std::hash<tx::TransitionPreset> {
    std::size_t operator()(const tx::TransitionPreset& p) const noexcept
    {
        std::size_t h = 0;
        const auto mixIn = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
        const std::hash<std::string> text;
        mixIn(text(p.id));
        mixIn(text(p.name));
        mixIn(text(p.category));
        mixIn(text(p.engine));
        for (const auto& [key, value] : p.params) {
            mixIn(text(key));
            mixIn(std::hash<double> {}(value));
        }
        return h;
    }
};
