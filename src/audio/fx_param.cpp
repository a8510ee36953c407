#include "audio/fx_param.h"

namespace tx {

namespace {
FXParam make(const QString& id, const QString& name, float min, float max, float def, std::uint32_t unit,
    std::optional<QString> unitName, bool log)
{
    FXParam p;
    p.id = id;
    p.name = name;
    p.min = min;
    p.max = max;
    p.def = def;
    p.unit = unit;
    p.unitName = std::move(unitName);
    p.log = log;
    return p;
}
} // namespace

FXParam FXParam::db(const QString& id, const QString& name, float min, float max, float def)
{
    return make(id, name, min, max, def, decibels, QStringLiteral("dB"), false);
}

FXParam FXParam::hz(const QString& id, const QString& name, float min, float max, float def)
{
    return make(id, name, min, max, def, hertz, QStringLiteral("Hz"), true);
}

FXParam FXParam::ms(const QString& id, const QString& name, float min, float max, float def, bool log)
{
    return make(id, name, min, max, def, milliseconds, QStringLiteral("ms"), log);
}

FXParam FXParam::pct(const QString& id, const QString& name, float min, float max, float def)
{
    return make(id, name, min, max, def, percent, QStringLiteral("%"), false);
}

FXParam FXParam::pct(const QString& id, const QString& name, float def)
{
    return pct(id, name, 0, 100, def);
}

FXParam FXParam::num(
    const QString& id, const QString& name, float min, float max, float def, std::optional<QString> unitName)
{
    return make(id, name, min, max, def, generic, std::move(unitName), false);
}

FXParam FXParam::choice(const QString& id, const QString& name, const QStringList& strings, int def)
{
    FXParam p = make(id, name, 0, float(strings.size() - 1), float(def), indexed, std::nullopt, false);
    p.kind = Kind::choice;
    p.strings = strings;
    return p;
}

FXParam FXParam::q(const QString& id, const QString& name, float def)
{
    return make(id, name, 0.2f, 10, def, generic, std::nullopt, true);
}

FXParam FXParam::toggle(const QString& id, const QString& name, bool def)
{
    FXParam p = make(id, name, 0, 1, def ? 1 : 0, boolean, std::nullopt, false);
    p.kind = Kind::toggle;
    return p;
}

} // namespace tx
