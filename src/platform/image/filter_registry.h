// Inside the image layer: the filter functions by Core Image name. Each family file adds its own;
// what each reads, and its defaults, is its row of the filter table (filter_table.h).
#pragma once

#include "platform/image/filter_params.h"

#include <string_view>
#include <vector>

namespace tx {

using FilterFunction = Image (*)(const FilterParams&);

struct FilterEntry {
    std::string_view name;
    FilterFunction fn;
};

FilterFunction findFilter(std::string_view name);
// The names of every registered function, sorted; the filter table holds a row for each.
std::vector<std::string_view> registeredFilterNames();

void addColorFilters(std::vector<FilterEntry>& table);
void addCompositingFilters(std::vector<FilterEntry>& table);
void addBlendModeFilters(std::vector<FilterEntry>& table);
void addGeneratorFilters(std::vector<FilterEntry>& table);
void addColorEffectFilters(std::vector<FilterEntry>& table);
void addBlurFilters(std::vector<FilterEntry>& table);
void addStylizeFilters(std::vector<FilterEntry>& table);
void addCellFilters(std::vector<FilterEntry>& table);
void addDistortionFilters(std::vector<FilterEntry>& table);
void addTransitionFilters(std::vector<FilterEntry>& table);
void addHalftoneFilters(std::vector<FilterEntry>& table);
void addLightFilters(std::vector<FilterEntry>& table);

} // namespace tx
