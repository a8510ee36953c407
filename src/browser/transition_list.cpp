/*
 * Groups presets into sections and words the hint from the number of selected cuts; the document
 * supplies the catalogue and the selection, and nothing is kept between calls.
 */
#include "browser/transition_list.h"

#include "editor/editor_document.h"
#include "editor/editor_services.h"

#include <map>

namespace tx::TransitionList {

QString header(qsizetype count)
{
    return QString::number(count) + QStringLiteral(" transitions");
}

QList<Section> sections(const QList<TransitionPresetRef>& presets)
{
    // QString's operator< compares UTF-16 code units: the plain comparison, free of the locale.
    std::map<QString, QList<TransitionPresetRef>> byCategory;
    // Appending in input order keeps catalogue order within a category while the map sorts the
    // categories: B1, A1, B2 gives A with A1, then B with B1, B2.
    for (const TransitionPresetRef& p : presets)
        byCategory[p.category].append(p);
    QList<Section> out;
    for (auto& [category, list] : byCategory)
        out.append({category, std::move(list)});
    return out;
}

Hint hint(qsizetype selectedCuts)
{
    // A single selected cut still gets the drag hint.
    if (selectedCuts < 2)
        return {dragHint, false};
    return {QString::number(selectedCuts)
            + QStringLiteral(" cuts selected: double-click a transition to put it on all of them."),
        true};
}

bool canAdd(const EditorDocument& model)
{
    return !model.selectedCuts().isEmpty() || model.selectedClip().has_value();
}

QList<TransitionPresetRef> catalogue(const EditorDocument& model)
{
    return model.hooks().transitionPresets ? model.hooks().transitionPresets() : QList<TransitionPresetRef>();
}

} // namespace tx::TransitionList
