// The transition catalogue: the built-in transition engines in catalogue order and the transition
// presets users pick, each looked up by identifier. Built once on first use (any thread), immutable
// afterwards; the frame renderer reads the engines, menus, views and the editor model the presets.
#pragma once

#include "effects/transition_engine.h"
#include "effects/transition_preset.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tx {

class Transitions {
public:
    Transitions() = delete;

    static const std::vector<TransitionEngine>& engines();
    static const std::unordered_map<std::string, const TransitionEngine*>& byID();
    // The engine of that identifier, or null (the clip is then drawn without its transition).
    static const TransitionEngine* find(std::string_view id);

    static const std::vector<TransitionPreset>& presets();
    static const std::unordered_map<std::string, const TransitionPreset*>& presetByID();
    // The preset of that identifier, or null (a normal answer, e.g. for an unknown stored id).
    static const TransitionPreset* findPreset(std::string_view id);
};

// The lists, defined in their own files.
std::vector<TransitionEngine> makeTransitionEngines();
std::vector<TransitionPreset> makeTransitionPresets();

} // namespace tx
