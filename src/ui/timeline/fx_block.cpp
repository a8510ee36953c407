/*
 * Supplies the texts, colour family, click behaviour and context menu of one effect block. What it
 * shows comes from the lookups in TimelineDropServices, each of which may be unset and then has a
 * fallback. Changes to the effect go through EditorModel::setEffect with the clip's and the
 * effect's ids. Favourites go to the services' hooks, or to a string list in the settings when
 * those are unset.
 */
#include "ui/timeline/fx_block.h"
#include "editor/refusal.h"

#include "editor/editor_model.h"
#include "editor/editor_services.h"
#include "platform/sys/defaults.h"
#include "ui/theme/settings_hub.h"

namespace tx {

namespace {

const QString favoritesKey = QStringLiteral("fxFavorites");

} // namespace

QString FxBlock::name(const TimelineDropServices& services, const EffectInstance& fx)
{
    // The preset's own name comes first, then the engine's display name, and last the raw engine
    // string, so a block whose preset can't be found still gets a label.
    if (services.effectByID)
        if (const auto preset = services.effectByID(fx.presetID))
            return preset->name;
    if (services.engineName)
        if (const auto engine = services.engineName(fx.engine))
            return *engine;
    return fx.engine;
}

QString FxBlock::label(const TimelineDropServices& services, const EffectInstance& fx, int extra)
{
    // The summary replaces the effect's name altogether: extra = 3 reads "+3 more effects", while
    // 0 gives the plain name.
    return extra > 0 ? QStringLiteral("+") + QString::number(extra) + QStringLiteral(" more effects")
                     : name(services, fx);
}

FxBlock::Tint FxBlock::tint(const TimelineDropServices& services, const EffectInstance& fx)
{
    // An unset lookup and an unknown preset both give an empty category, which matches no branch
    // below and ends as Tint::other.
    const QString category
        = services.effectCategory ? services.effectCategory(fx.presetID).value_or(QString()) : QString();
    if (category == "Blur")
        return Tint::blue;
    if (category == "Glow" || category == "Light" || category == "Neon")
        return Tint::gold;
    if (category == "Distort" || category == "Kaleidoscope")
        return Tint::teal;
    if (category == "Black & White")
        return Tint::gray;
    if (category == "Motion" || category == "Glitch")
        return Tint::rust;
    if (category == "Duotone" || category == "Split Tone")
        return Tint::purple;
    return Tint::other;
}

QString FxBlock::boxHelp(const EffectInstance& fx)
{
    return fx.enabled ? QStringLiteral("Turn this effect off") : QStringLiteral("Turn this effect on");
}

QString FxBlock::help(const TimelineDropServices& services, const Clip& clip, const EffectInstance& fx)
{
    return name(services, fx) + QStringLiteral(" on ") + clip.name
        + QStringLiteral(". Click to select the clip, right-click for options.");
}

// The new state is the opposite of the fx passed in, not of the model's current one, so the caller
// must pass an up-to-date effect.
void FxBlock::toggle(EditorModel& model, const Clip& clip, const EffectInstance& fx)
{
    (void)model.setEffect(clip.id, fx.id, !fx.enabled, false, 0);
}

void FxBlock::click(EditorModel& model, const Clip& clip, const EffectInstance& fx, int clickCount)
{
    // Each click selects the clip and clears the selected cuts, the first of a double click
    // included; from the second click on, the effect's panel opens as well if the hook is set.
    model.setSelection(Selection::clip(clip.id));
    model.setSelectedCuts({});
    if (clickCount >= 2 && model.hooks().openEffectPanel)
        model.hooks().openEffectPanel(clip.id, fx.id);
}

bool FxBlock::isFavorite(const TimelineDropServices& services, const QString& presetID)
{
    // The hook replaces the stored list, it doesn't add to it. This function and toggleFavorite
    // each test their own hook, so both should be set or neither; otherwise reads and writes go to
    // different places.
    if (services.isFavorite)
        return services.isFavorite(presetID);
    return SettingsHub::shared()
        .defaults()
        .stringList(favoritesKey)
        .value_or(QStringList {})
        .contains(presetID);
}

void FxBlock::toggleFavorite(const TimelineDropServices& services, const QString& presetID)
{
    if (services.toggleFavorite) {
        services.toggleFavorite(presetID);
        return;
    }
    Defaults& defaults = SettingsHub::shared().defaults();
    QStringList list = defaults.stringList(favoritesKey).value_or(QStringList {});
    // Removing takes out every copy of the id, so a list with duplicates still ends up without it.
    // A new favourite goes to the front.
    if (list.contains(presetID))
        list.removeAll(presetID);
    else
        list.prepend(presetID);
    defaults.setStringList(favoritesKey, list);
}

QList<MenuItem> FxBlock::menu(
    EditorModel& model, const TimelineDropServices& services, const Clip& clip, const EffectInstance& fx)
{
    // The entries run after this function has returned, when clip and fx may no longer be valid
    // references, so they capture copies of the ids. The model is captured by reference and must
    // outlive the menu.
    const QUuid c = clip.id;
    const QUuid e = fx.id;
    QList<MenuItem> items;
    items << MenuItem::entry(QStringLiteral("Open in Floating Panel"), [&model, c, e] {
        if (model.hooks().openEffectPanel)
            model.hooks().openEffectPanel(c, e);
    });
    // The target state is fixed when the menu is built, so the entry does what its label says even
    // if the effect was switched in the meantime.
    items << MenuItem::entry(fx.enabled ? QStringLiteral("Turn Off") : QStringLiteral("Turn On"),
        [&model, c, e, on = !fx.enabled] { (void)model.setEffect(c, e, on, false, 0); });
    // An empty enabled value here means the move carries no on or off state; the last argument
    // gives the direction, -1 for up and 1 for down.
    items << MenuItem::entry(QStringLiteral("Move Up the Stack"),
        [&model, c, e] { (void)model.setEffect(c, e, std::nullopt, false, -1); });
    items << MenuItem::entry(QStringLiteral("Move Down the Stack"),
        [&model, c, e] { (void)model.setEffect(c, e, std::nullopt, false, 1); });
    items << MenuItem::entry(QStringLiteral("Copy All Effects to Every Clip on This Track"),
        [&model, c] { showRefusal(model, model.copyEffectsToTrack(c)); });
    // The services are captured by value, so the entry doesn't depend on the caller's object still
    // existing.
    items << MenuItem::entry(isFavorite(services, fx.presetID) ? QStringLiteral("Remove from Favorites")
                                                               : QStringLiteral("Add to Favorites"),
        [services, id = fx.presetID] { toggleFavorite(services, id); });
    items << MenuItem::divider();
    items << MenuItem::entry(
        QStringLiteral("Remove Effect"),
        [&model, c, e] { (void)model.setEffect(c, e, std::nullopt, true, 0); }, true, true);
    return items;
}

} // namespace tx
