#include "audio/audio_fx_values.h"

#include "audio/fx_effect_def.h"
#include "audio/hvfx.h"

#include <cmath>

namespace tx {

AudioFX makeAudioFX(AudioFXKind kind, const QMap<QString, double>& preset)
{
    AudioFX fx;
    fx.id = QUuid::createUuid();
    fx.kind = kind;
    fx.enabled = true;
    fx.harmonvale.reset();
    for (const ParamDescriptor& s : effectDefs(kind)) {
        const QString key = QString::fromStdString(s.key);
        fx.params.insert(key, preset.value(key, s.def));
    }
    return fx;
}

QMap<QString, double> harmonvaleParams(const FXSpec& effectDef, const std::optional<QList<float>>& values)
{
    QMap<QString, double> out;
    for (qsizetype i = 0; i < effectDef.params.size(); ++i) {
        const FXParam& p = effectDef.params[i];
        out.insert(p.id, values && i < values->size() ? double((*values)[i]) : double(p.def));
    }
    return out;
}

AudioFX makeHarmonvaleFX(const FXSpec& effectDef, const std::optional<QList<float>>& preset)
{
    AudioFX fx = makeAudioFX(AudioFXKind::harmonvale);
    fx.harmonvale = effectDef.code;
    fx.params = harmonvaleParams(effectDef, preset);
    return fx;
}

const FXSpec* harmonvaleSpec(const AudioFX& fx)
{
    if (fx.kind != AudioFXKind::harmonvale)
        return nullptr;
    return HVFX::effectDef(fx.harmonvale);
}

double v(const AudioFX& fx, const QString& key)
{
    const auto it = fx.params.constFind(key);
    if (it != fx.params.constEnd())
        return *it;
    if (fx.kind != AudioFXKind::harmonvale) {
        const ParamDescriptor* s = findParam(effectDefs(fx.kind), key.toStdString());
        return s ? s->def : 0;
    }
    if (const FXSpec* effectDef = harmonvaleSpec(fx))
        for (const FXParam& p : effectDef->params)
            if (p.id == key)
                return p.def;
    return 0;
}

double clampedValue(const AudioFX& fx, const QString& key)
{
    const auto it = fx.params.constFind(key);
    const bool stored = it != fx.params.constEnd();
    if (fx.kind != AudioFXKind::harmonvale) {
        if (const ParamDescriptor* s = findParam(effectDefs(fx.kind), key.toStdString()))
            return s->clamped(stored ? *it : s->def);
    } else if (const FXSpec* effectDef = harmonvaleSpec(fx)) {
        for (const FXParam& p : effectDef->params)
            if (p.id == key)
                return p.clamped(stored ? *it : p.def);
    }
    const double x = v(fx, key);
    return std::isfinite(x) ? x : 0;
}

QString displayName(const AudioFX& fx)
{
    if (fx.kind != AudioFXKind::harmonvale)
        return name(fx.kind);
    if (const FXSpec* effectDef = harmonvaleSpec(fx))
        return effectDef->name;
    return QStringLiteral("Missing effect (") + fx.harmonvale.value_or(QStringLiteral("?"))
        + QStringLiteral(")");
}

QString displayIcon(const AudioFX& fx)
{
    if (fx.kind != AudioFXKind::harmonvale)
        return icon(fx.kind);
    const FXSpec* effectDef = harmonvaleSpec(fx);
    if (!effectDef)
        return QStringLiteral("dial.medium");
    const QString& c = effectDef->category;
    if (c == QStringLiteral("Dynamics"))
        return QStringLiteral("waveform.path.badge.minus");
    if (c == QStringLiteral("EQ"))
        return QStringLiteral("slider.vertical.3");
    if (c == QStringLiteral("Space & Width") || c == QStringLiteral("3D & Immersive"))
        return QStringLiteral("building.columns");
    if (c == QStringLiteral("Vocal") || c == QStringLiteral("Vocal Clean-Up") || c == HVFX::cantrelleCategory)
        return QStringLiteral("music.mic");
    if (c == QStringLiteral("Low End & Loudness"))
        return QStringLiteral("speaker.wave.3");
    if (c == QStringLiteral("Modulation"))
        return QStringLiteral("point.3.connected.trianglepath.dotted");
    if (c == QStringLiteral("Filter & Lo-Fi"))
        return QStringLiteral("dial.low");
    if (c == QStringLiteral("Creative & DJ"))
        return QStringLiteral("opticaldisc");
    if (c == QStringLiteral("Repair"))
        return QStringLiteral("bandage");
    return QStringLiteral("dial.medium");
}

QString displayBlurb(const AudioFX& fx)
{
    if (fx.kind != AudioFXKind::harmonvale)
        return blurb(fx.kind);
    const FXSpec* effectDef = harmonvaleSpec(fx);
    if (!effectDef)
        return QStringLiteral(
            "This effect isn't in this version of Tavrix. It passes the sound through untouched.");
    return effectDef->summary + QStringLiteral(". From Harmonvale Pro 3.5 (") + effectDef->category
        + QStringLiteral(").");
}

std::vector<ParamDescriptor> effectDefs(const AudioFX& fx)
{
    if (fx.kind != AudioFXKind::harmonvale)
        return effectDefs(fx.kind);
    std::vector<ParamDescriptor> out;
    const FXSpec* effectDef = harmonvaleSpec(fx);
    if (!effectDef)
        return out;
    for (const FXParam& p : effectDef->params) {
        ParamDescriptor s;
        s.key = p.id.toStdString();
        s.label = p.name.toStdString();
        s.min = p.min;
        s.max = p.max;
        s.def = p.def;
        const bool percent = p.unit == FXParam::percent && p.kind == FXParam::Kind::continuous;
        s.unit = (percent ? QStringLiteral("%") : p.unitName.value_or(QString())).toStdString();
        s.unitTag = p.unit;
        if (p.kind == FXParam::Kind::choice) {
            s.control = ParamDescriptor::Control::choice;
            for (const QString& c : p.strings.value_or(QStringList()))
                s.choices.push_back(c.toStdString());
        }
        if (p.kind == FXParam::Kind::toggle)
            s.control = ParamDescriptor::Control::toggle;
        s.log = p.log && p.min > 0;
        out.push_back(std::move(s));
    }
    return out;
}

QList<AudioFXPreset> presetList(const AudioFX& fx)
{
    if (fx.kind != AudioFXKind::harmonvale)
        return presets(fx.kind);
    QList<AudioFXPreset> out;
    const FXSpec* effectDef = harmonvaleSpec(fx);
    if (!effectDef)
        return out;
    for (const auto& [presetName, values] : effectDef->presets)
        out.append({presetName, harmonvaleParams(*effectDef, values)});
    return out;
}

QMap<QString, double> defaults(const AudioFX& fx)
{
    if (const FXSpec* effectDef = harmonvaleSpec(fx))
        return harmonvaleParams(*effectDef, std::nullopt);
    return makeAudioFX(fx.kind).params;
}

} // namespace tx
