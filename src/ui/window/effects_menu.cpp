/*
 * Turns lists of presets and transitions into the tree of entries that content() returns;
 * refillMenu() puts such a list into a QMenu in place of the old one. An enabled entry's action
 * holds a guarded pointer to the model and what it needs by value or as a pointer to a built-in
 * preset, so it outlives the lists it was built from. When chosen, it checks the model first, then
 * acts through apply() or a model call whose result goes to showRefusal().
 */
#include "ui/window/effects_menu.h"
#include "editor/refusal.h"

#include "editor/editor_model.h"
#include "editor/title_template.h"
#include "presets/library.h"

#include "ui/timeline/menu_builder.h"

#include <QMenu>
#include <QPointer>
#include <algorithm>

namespace tx {

void refillMenu(QMenu& menu, const QList<MenuItem>& items)
{
    // clear() takes the submenus' actions off the menu but leaves the submenus as its children, so
    // without the deletion each refill would add another set. Only direct children are listed:
    // deleting a submenu deletes its own child menus, and listing those too would delete them
    // twice.
    const QList<QMenu*> submenus = menu.findChildren<QMenu*>(Qt::FindDirectChildrenOnly);
    menu.clear();
    qDeleteAll(submenus);
    fillMenu(menu, items);
}

namespace EffectsMenu {

namespace {

// The model a menu's entries act on; an entry chosen after the model is gone does nothing.
using Target = QPointer<EditorModel>;

// A built-in preset lives as long as the program; a user preset is copied into its entry.
MenuItem presetEntry(const Target& model, const Preset* builtIn)
{
    return MenuItem::entry(builtIn->name, [model, builtIn] {
        if (model)
            apply(*model, *builtIn);
    });
}

MenuItem presetEntry(const Target& model, const Preset& user)
{
    return MenuItem::entry(user.name, [model, user] {
        if (model)
            apply(*model, user);
    });
}

// The built-in presets the identifiers name, in list order; others (user presets, presets of
// another version) are skipped.
QList<MenuItem> resolved(const Target& model, const QStringList& ids)
{
    // The result can be empty although ids is not, so content() tests this list for emptiness and
    // not the stored identifiers.
    QList<MenuItem> out;
    for (const QString& id : ids)
        if (const Preset* p = Library::find(id))
            out.append(presetEntry(model, p));
    return out;
}

// A submenu with its entries, or a single disabled line when it has none.
MenuItem submenuOr(const QString& title, QList<MenuItem> items, const QString& hint)
{
    if (items.isEmpty())
        items.append(MenuItem::entry(hint, {}, false));
    return MenuItem::sub(title, std::move(items));
}

// everyCut is fixed in each action when the tree is built, so content() calls this twice over the
// same categories. Each action copies its preset reference, because the categories are gone by the
// time an entry is chosen.
QList<MenuItem> transitionSubmenus(
    const Target& target, const QList<TransitionCategory>& categories, bool everyCut)
{
    QList<MenuItem> out;
    for (const TransitionCategory& c : categories) {
        QList<MenuItem> items;
        for (const TransitionPresetRef& t : c.presets)
            items.append(MenuItem::entry(t.name, [target, t, everyCut] {
                EditorModel* model = target;
                if (!model)
                    return;
                if (everyCut)
                    showRefusal(*model, model->applyTransitionToAllCuts(t));
                else
                    showRefusal(*model, model->applyTransition(t));
            }));
        out.append(MenuItem::sub(c.name, items));
    }
    return out;
}

QList<MenuItem> titleItems(const Target& target)
{
    // The action keeps only the name and looks it up again. The first template with that name is
    // added, and a name no longer listed adds nothing.
    QList<MenuItem> out;
    for (const TitleTemplate& listed : TitleTemplate::all())
        out.append(MenuItem::entry(listed.name(), [target, name = listed.name()] {
            EditorModel* model = target;
            if (!model)
                return;
            // Made again when chosen, so every title gets effects of its own.
            for (const TitleTemplate& t : TitleTemplate::all())
                if (t.name() == name) {
                    showRefusal(*model, model->addTitle(t));
                    return;
                }
        }));
    return out;
}

} // namespace

QList<TransitionCategory> transitionCategories(const QList<TransitionPresetRef>& transitions)
{
    QList<TransitionCategory> out;
    for (const TransitionPresetRef& t : transitions) {
        // A category is made at its first transition and later ones join it: Wipe, Blur, Wipe give
        // Wipe with the first and third and Blur with the second, and the sort then puts Blur
        // first.
        auto it = std::find_if(
            out.begin(), out.end(), [&t](const TransitionCategory& c) { return c.name == t.category; });
        if (it == out.end())
            out.append(TransitionCategory {t.category, {t}});
        else
            it->presets.append(t);
    }
    // UCS-4 compares whole code points, while QString's own < compares UTF-16 units, where a
    // surrogate pair sorts before U+FF01 although its character is higher. "Zoom" (Z is 90) comes
    // before "blur" (b is 98).
    std::stable_sort(out.begin(), out.end(), [](const TransitionCategory& a, const TransitionCategory& b) {
        return a.name.toUcs4() < b.name.toUcs4();
    });
    return out;
}

QString categoryTitle(const QString& name, qsizetype count)
{
    return name + QStringLiteral(" (") + QString::number(count) + u')';
}

void apply(EditorModel& model, const Preset& preset)
{
    // Without a selection the model gets only the alert, which names the preset to choose again;
    // the return keeps the preset from being applied.
    if (!model.selectedClip()) {
        model.alert(noClipTitle,
            QStringLiteral("Click a clip on the timeline, then choose ") + preset.name
                + QStringLiteral(" again."));
        return;
    }
    showRefusal(model, model.apply(preset.ref()));
}

QList<MenuItem> content(EditorModel& model, const Sources& sources)
{
    const Target target(&model);
    QList<MenuItem> out;

    QList<MenuItem> recent = resolved(target, sources.recent);
    if (recent.isEmpty())
        out.append(MenuItem::entry(QStringLiteral("Recently Used"), {}, false));
    else
        out.append(MenuItem::sub(QStringLiteral("Recently Used"), recent));
    out.append(submenuOr(QStringLiteral("Favorites"), resolved(target, sources.favorites), favoritesHint));
    QList<MenuItem> mine;
    for (const Preset& p : sources.userPresets)
        mine.append(presetEntry(target, p));
    out.append(submenuOr(QStringLiteral("My Presets"), mine, myPresetsHint));
    out.append(MenuItem::divider());

    for (const Library::Category& c : Library::byCategory()) {
        QList<MenuItem> items;
        items.reserve(qsizetype(c.presets.size()));
        for (const Preset* p : c.presets)
            items.append(presetEntry(target, p));
        out.append(MenuItem::sub(categoryTitle(c.name, qsizetype(c.presets.size())), items));
    }
    out.append(MenuItem::divider());

    const QList<TransitionCategory> categories = transitionCategories(sources.transitions);
    QList<MenuItem> transitions = transitionSubmenus(target, categories, false);
    transitions.append(MenuItem::divider());
    transitions.append(
        MenuItem::sub(QStringLiteral("Put on Every Cut"), transitionSubmenus(target, categories, true)));
    out.append(MenuItem::sub(QStringLiteral("Transitions"), transitions));
    out.append(MenuItem::sub(QStringLiteral("Titles"), titleItems(target)));
    return out;
}

} // namespace EffectsMenu

} // namespace tx
