#include "model/param_descriptor.h"

#include <algorithm>
#include <cmath>

namespace tx {

double ParamDescriptor::clamped(double stored) const
{
    if (std::isnan(stored))
        return def;
    return std::min(max, std::max(stored, min));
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
