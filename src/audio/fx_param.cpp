/*
 * Builds the parameter descriptors of catalogue effects. Each public factory ends up in the file's
 * own make, which takes a slider descriptor and sets its unit, tag and scale. The two kinds that
 * are not sliders, choice and toggle, then change the control on the result.
 */
#include "audio/fx_param.h"

#include <utility>

namespace tx::FXParams {

namespace {
ParamDescriptor make(std::string key, std::string label, float min, float max, float def,
    std::uint32_t unitTag, std::string unit, bool log)
{
    ParamDescriptor p = sliderParam(std::move(key), std::move(label), min, max, def);
    p.unitTag = unitTag;
    p.unit = std::move(unit);
    p.log = log;
    return p;
}
} // namespace

ParamDescriptor db(std::string key, std::string label, float min, float max, float def)
{
    return make(std::move(key), std::move(label), min, max, def, ParamDescriptor::decibels, "dB", false);
}

ParamDescriptor hz(std::string key, std::string label, float min, float max, float def)
{
    return make(std::move(key), std::move(label), min, max, def, ParamDescriptor::hertz, "Hz", true);
}

ParamDescriptor ms(std::string key, std::string label, float min, float max, float def, bool log)
{
    // Here the caller picks the scale; the other factories fix it.
    return make(std::move(key), std::move(label), min, max, def, ParamDescriptor::milliseconds, "ms", log);
}

ParamDescriptor pct(std::string key, std::string label, float min, float max, float def)
{
    return make(std::move(key), std::move(label), min, max, def, ParamDescriptor::percent, "%", false);
}

ParamDescriptor pct(std::string key, std::string label, float def)
{
    // The five arguments select the overload with a range, so this does not call itself.
    return pct(std::move(key), std::move(label), 0, 100, def);
}

ParamDescriptor num(std::string key, std::string label, float min, float max, float def, std::string unit)
{
    return make(
        std::move(key), std::move(label), min, max, def, ParamDescriptor::generic, std::move(unit), false);
}

ParamDescriptor choice(std::string key, std::string label, const QStringList& choices, int def)
{
    // The value is an index: three choices give the range 0 to 2. The list needs at least one
    // entry, since an empty one would put the maximum at −1, below the minimum.
    ParamDescriptor p = make(std::move(key), std::move(label), 0, float(choices.size() - 1), float(def),
        ParamDescriptor::indexed, {}, false);
    p.control = ParamDescriptor::Control::choice;
    for (const QString& c : choices)
        p.choices.push_back(c.toStdString());
    return p;
}

ParamDescriptor q(std::string key, std::string label, float def)
{
    // Every q shares the range 0.2 to 10, so def has to lie inside it; nothing here checks that.
    return make(std::move(key), std::move(label), 0.2f, 10, def, ParamDescriptor::generic, {}, true);
}

ParamDescriptor toggle(std::string key, std::string label, bool def)
{
    // The flag becomes one of the two ends of a 0 to 1 range, so a toggle is stored as a number
    // like any other parameter.
    ParamDescriptor p
        = make(std::move(key), std::move(label), 0, 1, def ? 1 : 0, ParamDescriptor::boolean, {}, false);
    p.control = ParamDescriptor::Control::toggle;
    return p;
}

} // namespace tx::FXParams
