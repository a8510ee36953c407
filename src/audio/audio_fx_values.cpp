/*
 * Builds effect values and reads them for both sorts of effect. Each reader splits on the kind: a
 * built-in kind is answered from the tables of its kind, a catalogue one through the entry
 * harmonvaleSpec finds for the stored code. A null entry means the catalogue lacks the code, and
 * each reader then has a fallback instead of failing. Stored values stay raw from creation on;
 * clampedValue is the step that makes them fit for sound.
 */
#include "audio/audio_fx_values.h"

#include "audio/audio_catalog.h"
#include "audio/fx_effect_def.h"
#include "audio/hvfx.h"

#include <cmath>

namespace tx {

namespace {
// The entry's parameter with that key. Keys are ASCII, so they compare as Latin-1 without a copy:
// no allocation on the render thread.
const ParamDescriptor* catalogueParam(const FXSpec& effectDef, const QString& key)
{
    // The view is built from data and size, so the match does not depend on a terminating zero.
    for (const ParamDescriptor& p : effectDef.params)
        if (key == QLatin1String(p.key.data(), qsizetype(p.key.size())))
            return &p;
    return nullptr;
}
} // namespace

AudioFX makeAudioFX(AudioFXKind kind, const QMap<QString, double>& preset)
{
    AudioFX fx;
    fx.id = QUuid::createUuid();
    fx.kind = kind;
    fx.enabled = true;
    fx.harmonvale.reset();
    for (const ParamDescriptor& s : effectDefs(kind)) {
        const QString key = QString::fromStdString(s.key);
        // The preset's number goes in unchecked, even when it lies outside the parameter's range,
        // because clampedValue holds it to the range on reading.
        fx.params.insert(key, preset.value(key, s.def));
    }
    return fx;
}

QMap<QString, double> harmonvaleParams(const FXSpec& effectDef, const ParamValues& values)
{
    QMap<QString, double> out;
    for (const ParamDescriptor& p : effectDef.params) {
        const auto it = values.find(p.key);
        // Walking the descriptors rather than the given values makes the result complete: with
        // five parameters and two values given, it has five entries, three of them defaults.
        out.insert(QString::fromStdString(p.key), it != values.end() ? it->second : p.def);
    }
    return out;
}

AudioFX makeHarmonvaleFX(const FXSpec& effectDef, const ParamValues& preset)
{
    // Only the fresh id and the enabled flag are kept from this call; the code and the whole
    // parameter map are replaced below.
    AudioFX fx = makeAudioFX(AudioFXKind::harmonvale);
    fx.harmonvale = effectDef.code;
    fx.params = harmonvaleParams(effectDef, preset);
    return fx;
}

const FXSpec* harmonvaleSpec(const AudioFX& fx, const AudioCatalog& catalog)
{
    // The kind is tested first, so a code left in a built-in effect is ignored.
    if (fx.kind != AudioFXKind::harmonvale)
        return nullptr;
    return catalog.effectDef(fx.harmonvale);
}

double v(const AudioFX& fx, const QString& key, const AudioCatalog& catalog)
{
    const auto it = fx.params.constFind(key);
    // A stored value is returned as it is, even when it is not a number. Code that makes sound
    // needs clampedValue instead.
    if (it != fx.params.constEnd())
        return *it;
    if (fx.kind != AudioFXKind::harmonvale) {
        const ParamDescriptor* s = findParam(effectDefs(fx.kind), key.toStdString());
        return s ? s->def : 0;
    }
    if (const FXSpec* effectDef = harmonvaleSpec(fx, catalog))
        if (const ParamDescriptor* p = catalogueParam(*effectDef, key))
            return p->def;
    return 0;
}

double clampedValue(const AudioFX& fx, const QString& key, const AudioCatalog& catalog)
{
    const auto it = fx.params.constFind(key);
    const bool stored = it != fx.params.constEnd();
    if (fx.kind != AudioFXKind::harmonvale) {
        // The stored value, or the default in its place, goes through the clamp, so a default gets
        // the same treatment as a value from the project.
        if (const ParamDescriptor* s = findParam(effectDefs(fx.kind), key.toStdString()))
            return s->clamped(stored ? *it : s->def);
    } else if (const FXSpec* effectDef = harmonvaleSpec(fx, catalog)) {
        if (const ParamDescriptor* p = catalogueParam(*effectDef, key))
            return FXParams::kernelValue(*p, stored ? *it : p->def);
    }
    // Reached when no descriptor was found: an unknown key or a missing catalogue entry. A stored
    // 3 then gives 3, a stored infinity gives 0 and an absent key gives 0.
    const double x = v(fx, key, catalog);
    return std::isfinite(x) ? x : 0;
}

double clampedValue(const AudioFX& fx, const QString& key)
{
    // A built-in kind never looks into the catalogue, so one default-constructed instance, made on
    // the first call, serves every call.
    static const AudioCatalog none;
    return clampedValue(fx, key, none);
}

QString displayName(const AudioFX& fx, const AudioCatalog& catalog)
{
    if (fx.kind != AudioFXKind::harmonvale)
        return name(fx.kind);
    if (const FXSpec* effectDef = harmonvaleSpec(fx, catalog))
        return effectDef->name;
    // The stored code is shown so that the user can tell which effect is absent: code "abc" reads
    // "Missing effect (abc)", and no code at all reads "Missing effect (?)".
    return QStringLiteral("Missing effect (") + fx.harmonvale.value_or(QStringLiteral("?"))
        + QStringLiteral(")");
}

QString displayIcon(const AudioFX& fx, const AudioCatalog& catalog)
{
    if (fx.kind != AudioFXKind::harmonvale)
        return icon(fx.kind);
    const FXSpec* effectDef = harmonvaleSpec(fx, catalog);
    if (!effectDef)
        return QStringLiteral("dial.medium");
    // Categories are matched by their exact text, including case. One that is renamed or added in
    // the catalogue without a branch here gets the same general icon as a missing effect.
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

QString displayBlurb(const AudioFX& fx, const AudioCatalog& catalog)
{
    if (fx.kind != AudioFXKind::harmonvale)
        return blurb(fx.kind);
    const FXSpec* effectDef = harmonvaleSpec(fx, catalog);
    if (!effectDef)
        return QStringLiteral(
            "This effect isn't in this version of Tavrix. It passes the sound through untouched.");
    // The full stop after the summary is added here, so summaries are expected to come without
    // one.
    return effectDef->summary + QStringLiteral(". From Harmonvale Pro 3.5 (") + effectDef->category
        + QStringLiteral(").");
}

std::vector<ParamDescriptor> effectDefs(const AudioFX& fx, const AudioCatalog& catalog)
{
    if (fx.kind != AudioFXKind::harmonvale)
        return effectDefs(fx.kind);
    std::vector<ParamDescriptor> out;
    const FXSpec* effectDef = harmonvaleSpec(fx, catalog);
    if (!effectDef)
        return out;
    // Each descriptor is copied, because the changes below are for display and the catalogue's own
    // entry must stay as it is.
    for (ParamDescriptor s : effectDef->params) {
        // A percentage shows its sign; the other units as the catalogue names them.
        if (s.unitTag == ParamDescriptor::percent && s.control == ParamDescriptor::Control::continuous)
            s.unit.assign(1, '%');
        // A logarithmic scale has no place for zero or negative numbers: a range from 0 to 10
        // turns linear, one from 20 to 20000 stays logarithmic.
        s.log = s.log && s.min > 0;
        out.push_back(std::move(s));
    }
    return out;
}

QList<AudioFXPreset> presetList(const AudioFX& fx, const AudioCatalog& catalog)
{
    if (fx.kind != AudioFXKind::harmonvale)
        return presets(fx.kind);
    QList<AudioFXPreset> out;
    const FXSpec* effectDef = harmonvaleSpec(fx, catalog);
    if (!effectDef)
        return out;
    // Presets are filled up with defaults, so choosing one leaves no parameter at its earlier
    // setting.
    for (const FXPreset& preset : effectDef->presets)
        out.append({preset.name, harmonvaleParams(*effectDef, preset.values)});
    return out;
}

QMap<QString, double> defaults(const AudioFX& fx, const AudioCatalog& catalog)
{
    // The entry is null for built-in kinds as well as for missing codes; both take the kind's own
    // defaults from a temporary effect.
    if (const FXSpec* effectDef = harmonvaleSpec(fx, catalog))
        return harmonvaleParams(*effectDef);
    return makeAudioFX(fx.kind).params;
}

} // namespace tx
