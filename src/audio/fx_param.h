// One parameter of a catalogue effect: its key in AudioFX::params, label, range, unit and control.
#pragma once

#include <QString>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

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

struct FXParam {
    enum class Kind { continuous, choice, toggle };
    // Unit tags of the catalogue's parameter descriptions.
    enum Unit : std::uint32_t {
        generic = 0,
        indexed = 1,
        boolean = 2,
        percent = 3,
        hertz = 8,
        decibels = 13,
        milliseconds = 24,
    };

    QString id; // key of the value in AudioFX::params
    QString name;
    float min = 0;
    float max = 1;
    float def = 0;
    std::uint32_t unit = generic;
    std::optional<QString> unitName;
    Kind kind = Kind::continuous;
    std::optional<QStringList> strings; // names of the choices 0 … count−1
    bool log = false;

    static FXParam db(const QString& id, const QString& name, float min, float max, float def);
    static FXParam hz(const QString& id, const QString& name, float min, float max, float def);
    static FXParam ms(const QString& id, const QString& name, float min, float max, float def, bool log);
    static FXParam pct(const QString& id, const QString& name, float min, float max, float def);
    static FXParam pct(const QString& id, const QString& name, float def);
    static FXParam num(const QString& id, const QString& name, float min, float max, float def,
        std::optional<QString> unitName = std::nullopt);
    static FXParam choice(const QString& id, const QString& name, const QStringList& strings, int def);
    static FXParam q(const QString& id, const QString& name, float def);
    static FXParam toggle(const QString& id, const QString& name, bool def);

    // The stored value clampedParam() to this parameter's range, as the kernel gets it.
    float clamped(double stored) const { return float(clampedParam(stored, min, max, def)); }

    friend bool operator==(const FXParam&, const FXParam&) = default;
};

} // namespace tx
