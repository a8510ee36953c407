/*
 * Translates the effect and transition catalogues, which use standard strings, into the Qt-typed
 * values the editor and timeline take, and hands them over as callbacks. Transitions go through
 * one converter whether listed or looked up singly, so both roads give the same fields. Effects
 * are built from an engine on each request, and the title templates share that look-up.
 */
#include "wire_effects.h"

#include "editor/editor_services.h"
#include "editor/title_template.h"
#include "effects/engines.h"
#include "effects/transitions.h"
#include "ui/timeline/timeline_drop_services.h"
#include "ui/window/favorites.h"

namespace tx {
namespace {

TransitionPresetRef refOf(const TransitionPreset& preset)
{
    TransitionPresetRef ref;
    ref.id = QString::fromStdString(preset.id);
    ref.name = QString::fromStdString(preset.name);
    ref.category = QString::fromStdString(preset.category);
    ref.engine = QString::fromStdString(preset.engine);
    // An ordered or repeated key makes no difference to the result: inserting under a key already
    // present replaces its value.
    for (const auto& [key, value] : preset.params)
        ref.params.insert(QString::fromStdString(key), value);
    return ref;
}

} // namespace

QList<TransitionPresetRef> transitionPresetRefs()
{
    // Made once: the catalogue never changes while the program runs.
    static const QList<TransitionPresetRef> refs = [] {
        QList<TransitionPresetRef> out;
        for (const TransitionPreset& preset : Transitions::presets())
            out.append(refOf(preset));
        return out;
    }();
    // The returned list shares its data with the static one until someone changes it; a caller's
    // edits therefore stay in its own copy.
    return refs;
}

std::optional<EffectPresetRef> engineEffect(const QString& id)
{
    const Engine* engine = Engines::find(id.toStdString());
    if (!engine)
        return std::nullopt;
    EffectInstance layer;
    // The layer names the engine twice, as preset and as engine, because here one identifier
    // serves for both.
    layer.presetID = id;
    layer.engine = id;
    // Each declared parameter gets an entry, even if nobody ever touches it. An engine with two
    // parameters whose defaults are 0.5 and 1 gives a layer holding exactly those two values.
    for (const ParamDescriptor& param : engine->params)
        layer.params.insert(QString::fromStdString(param.key), Keyframed(param.def));
    return EffectPresetRef {id, QString::fromStdString(engine->name), {layer}};
}

void installCatalogues(EditorServices& services, TimelineDropServices& timeline)
{
    services.hooks.transitionPresets = transitionPresetRefs;
    timeline.transitionByID = [](const QString& id) -> std::optional<TransitionPresetRef> {
        if (const TransitionPreset* preset = Transitions::findPreset(id.toStdString()))
            return refOf(*preset);
        return std::nullopt;
    };
    timeline.effectByID = engineEffect;
    // Takes a preset identifier but searches the engines, which works for the effects made by
    // `engineEffect` since their preset identifier is the engine's.
    timeline.effectCategory = [](const QString& presetID) -> std::optional<QString> {
        if (const Engine* engine = Engines::find(presetID.toStdString()))
            return QString::fromStdString(engine->category);
        return std::nullopt;
    };
    timeline.engineName = [](const QString& id) -> std::optional<QString> {
        if (const Engine* engine = Engines::find(id.toStdString()))
            return QString::fromStdString(engine->name);
        return std::nullopt;
    };
    // The title templates look their glow up among the effect presets; until the preset library
    // is in, the catalogue holds engines only, and the glowing title has no glow.
    TitleTemplate::setPresetLibrary([](const QString& id) -> std::optional<QList<EffectInstance>> {
        // An unknown identifier gives no value, which is different from a known effect with an
        // empty list of layers.
        if (const auto effect = engineEffect(id))
            return effect->instances();
        return std::nullopt;
    });
    timeline.isFavorite = [](const QString& id) { return Favorites::isFavorite(id); };
    timeline.toggleFavorite = [](const QString& id) { Favorites::toggle(id); };
}

} // namespace tx
