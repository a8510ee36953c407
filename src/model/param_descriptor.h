// One parameter of an effect, whatever renders it (a video engine, a built-in audio effect kind or
// a catalogue kernel): its key in the effect's stored values, the label beside its control, the
// control's range and kind, its unit and the value a new effect starts from. This is the single
// place each default lives: renderers fill missing values from it instead of repeating literals.
// Plain data without Qt, so the render-side code that reads it stays free of it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tx {

struct ParamDescriptor {
    enum class Control { continuous, choice, toggle };
    // Unit tags of the audio catalogue's parameter descriptions (stored with its presets).
    enum UnitTag : std::uint32_t {
        generic = 0,
        indexed = 1,
        boolean = 2,
        percent = 3,
        hertz = 8,
        decibels = 13,
        milliseconds = 24,
    };

    std::string key;
    std::string label;
    double min = 0;
    double max = 1;
    double def = 0;
    Control control = Control::continuous;
    std::vector<std::string> choices; // names of the values 0, 1, 2 … for a choice
    std::string unit; // shown after the value ("dB", "Hz", "ms", "%"); empty when none
    std::uint32_t unitTag = generic;
    bool log = false; // the control moves along a logarithmic scale

    // A stored value held to the range: a value that is not a number is the default; anything else
    // is limited to [min, max], the lower bound applied first, so infinities land on a bound.
    double clamped(double stored) const;

    friend bool operator==(const ParamDescriptor&, const ParamDescriptor&) = default;
};

// Parameter values by key, as a preset or a render context holds them.
using ParamValues = std::map<std::string, double, std::less<>>;

// A continuous parameter with its range and default; the other fields as a new descriptor has them.
ParamDescriptor sliderParam(std::string key, std::string label, double min, double max, double def);

// The descriptor with that key in the table, or null.
const ParamDescriptor* findParam(const std::vector<ParamDescriptor>& table, std::string_view key);

// values with every parameter of the table that it lacks set to the parameter's default; keys
// outside the table stay as they are.
ParamValues withDefaults(ParamValues values, const std::vector<ParamDescriptor>& table);

} // namespace tx
