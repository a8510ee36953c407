// The map from identifier to entry that every catalogue (engines, transitions, presets) offers.
#pragma once

#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tx {

// One entry per element of list, keyed by its id. The catalogues are constants of the program: a
// repeated identifier is a programming error, never a run-time condition, and stops the program.
template <class T>
std::unordered_map<std::string, const T*> indexByID(const std::vector<T>& list, std::string_view catalogue)
{
    std::unordered_map<std::string, const T*> m;
    m.reserve(list.size());
    for (const T& e : list)
        if (!m.emplace(e.id, &e).second) {
            std::cerr << catalogue << ": identifier \"" << e.id << "\" appears twice\n";
            std::abort();
        }
    return m;
}

// The entry of that identifier in map, or null.
template <class T>
const T* findByID(const std::unordered_map<std::string, const T*>& map, std::string_view id)
{
    const auto it = map.find(std::string(id));
    return it == map.end() ? nullptr : it->second;
}

} // namespace tx
