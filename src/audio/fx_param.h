// The parameter descriptors of the catalogue effects: one factory per kind of control, each making
// a ParamDescriptor with the unit, unit tag, scale and control that kind always has.
#pragma once

#include "model/param_descriptor.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <string>

namespace tx {

// A stored parameter value as a processor may use it: a value that is not a number is the
// default; anything else is held to [min, max], the lower bound applied first, so infinities and
// huge values land on a bound. Render thread safe.
inline double clampedParam(double value, double min, double max, double def)
{
    if (std::isnan(value))
        return def;
    return std::min(max, std::max(value, min));
}

// Ranges and defaults are taken as floats, the precision of a kernel's parameter slots, so that a
// bound or default reaches the kernel exactly as written.
namespace FXParams {

ParamDescriptor db(std::string key, std::string label, float min, float max, float def);
ParamDescriptor hz(std::string key, std::string label, float min, float max, float def);
ParamDescriptor ms(std::string key, std::string label, float min, float max, float def, bool log);
ParamDescriptor pct(std::string key, std::string label, float min, float max, float def);
ParamDescriptor pct(std::string key, std::string label, float def);
ParamDescriptor num(
    std::string key, std::string label, float min, float max, float def, std::string unit = {});
// Values 0 … choices.size() − 1.
ParamDescriptor choice(std::string key, std::string label, const QStringList& choices, int def);
ParamDescriptor q(std::string key, std::string label, float def);
ParamDescriptor toggle(std::string key, std::string label, bool def);

// The stored value as a kernel slot gets it: held to the parameter's range, then narrowed to float.
inline float kernelValue(const ParamDescriptor& p, double stored)
{
    return float(p.clamped(stored));
}

} // namespace FXParams

} // namespace tx
