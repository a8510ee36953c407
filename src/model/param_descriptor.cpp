/*
 * Builds descriptors, finds them by key and applies their limits and defaults to stored values.
 * Where a table repeats a key, its first entry counts, both in the lookup and when defaults are
 * filled in.
 */
#include "model/param_descriptor.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tx {

double ParamDescriptor::clamped(double stored) const
{
    // Without this test NaN would come out as max, since it fails both comparisons below.
    if (std::isnan(stored))
        return def;
    return std::min(max, std::max(stored, min));
}

ParamDescriptor sliderParam(std::string key, std::string label, double min, double max, double def)
{
    ParamDescriptor p;
    p.key = std::move(key);
    p.label = std::move(label);
    p.min = min;
    p.max = max;
    p.def = def;
    return p;
}

const ParamDescriptor* findParam(const std::vector<ParamDescriptor>& table, std::string_view key)
{
    const auto it
        = std::find_if(table.begin(), table.end(), [&](const ParamDescriptor& p) { return p.key == key; });
    return it == table.end() ? nullptr : &*it;
}

ParamValues withDefaults(ParamValues values, const std::vector<ParamDescriptor>& table)
{
    for (const ParamDescriptor& p : table)
        values.try_emplace(p.key, p.def);
    return values;
}

} // namespace tx
