/*
 * Makes a preset's layers into effects for a clip and forms preset identifiers.
 */
#include "presets/preset.h"

#include "effects/engines.h"

namespace tx {

QList<EffectInstance> Preset::instances() const
{
    QList<EffectInstance> out;
    out.reserve(qsizetype(layers.size()));
    for (const PresetLayer& layer : layers) {
        const Engine* engine = Engines::find(layer.engine);
        if (!engine)
            continue;
        EffectInstance e;
        e.presetID = id;
        e.engine = QString::fromStdString(layer.engine);
        // Going by the engine's declared parameters, not the layer's, is what fills in defaults
        // and drops unknown keys.
        for (const ParamDescriptor& param : engine->params) {
            const auto given = layer.params.find(param.key);
            e.params.insert(QString::fromStdString(param.key),
                Keyframed(given == layer.params.end() ? param.def : given->second));
        }
        out.append(std::move(e));
    }
    return out;
}

EffectPresetRef Preset::ref() const
{
    return EffectPresetRef {id, name, instances()};
}

QString presetIdentifier(const QString& category, const QString& name)
{
    // Different names can meet here: "Blue Hour" and "blue-hour" give the same text, which
    // Library::Builder then tells apart.
    return (category + u'.' + name).toLower().replace(u' ', u'-');
}

} // namespace tx
