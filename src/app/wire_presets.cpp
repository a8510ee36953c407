#include "wire_presets.h"

#include "editor/editor_services.h"
#include "wire_effects.h"

#include "editor/editor_model.h"
#include "editor/title_template.h"
#include "effects/engines.h"
#include "presets/library.h"
#include "presets/user_presets.h"
#include "ui/inspector/inspector_hosts.h"
#include "ui/timeline/timeline_drop_services.h"
#include "ui/window/effects_menu.h"
#include "ui/window/favorites.h"

#include <QPointer>

namespace tx {

namespace {

// A built-in preset by identifier; an engine identifier (what effects made before the library
// carried, and what an engine dragged on its own names) still finds its engine at its defaults.
std::optional<EffectPresetRef> presetOrEngine(const QString& id)
{
    if (const Preset* p = Library::find(id))
        return p->ref();
    return engineEffect(id);
}

} // namespace

void installPresets(TimelineDropServices& timeline, InspectorHosts& inspector, EditorModel& model)
{
    inspector.builtInPreset = presetOrEngine;
    inspector.userPresetInstance = [](const QString& id) { return UserPresets::shared().instance(id); };
    inspector.saveUserPreset = [model = QPointer<EditorModel>(&model)](
                                   const QString& name, const EffectInstance& effect, double local) {
        if (UserPresets::shared().save(name, effect, local))
            return true;
        // Kept in memory and written with the next change; the user learns it is not on disk yet.
        if (model)
            model->alert(QStringLiteral("Couldn't save the preset"),
                QStringLiteral("\"%1\" is in My Presets until Tavrix quits, but %2 couldn't be written: %3.")
                    .arg(name.trimmed(), UserPresets::fileName, UserPresets::shared().lastError()));
        return false;
    };
    timeline.effectByID = presetOrEngine;
    timeline.effectCategory = [](const QString& presetID) -> std::optional<QString> {
        if (const Preset* p = Library::find(presetID))
            return p->category;
        if (const Engine* engine = Engines::find(presetID.toStdString()))
            return QString::fromStdString(engine->category);
        return std::nullopt;
    };
    // The glowing title takes its glow from the library.
    TitleTemplate::setPresetLibrary([](const QString& id) -> std::optional<QList<EffectInstance>> {
        if (const auto ref = presetOrEngine(id))
            return ref->instances();
        return std::nullopt;
    });
}

QList<MenuItem> effectsMenuContent(EditorModel& model)
{
    EffectsMenu::Sources sources;
    sources.recent = Favorites::recent();
    sources.favorites = Favorites::favorites();
    sources.userPresets = UserPresets::shared().presets();
    if (model.hooks().transitionPresets)
        sources.transitions = model.hooks().transitionPresets();
    return EffectsMenu::content(model, sources);
}

int builtInPresetCount()
{
    return int(Library::presets().size());
}

} // namespace tx
