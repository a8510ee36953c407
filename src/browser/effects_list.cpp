/*
 * Turns a category, a search text and the caller's sources into a list of preset pointers, and
 * puts a chosen preset on the model. The values picker() gives its entries are the ones list()
 * branches on: the four named lists are tested first, and anything else is looked up as a library
 * category. No preset is copied on the way, so a result must not outlive the library's storage or
 * the vector behind sources.mine.
 */
#include "browser/effects_list.h"

#include "editor/editor_model.h"
#include "editor/refusal.h"
#include "presets/library.h"

namespace tx::EffectsList {

namespace {

// Appends in the order of ids and keeps duplicates; an identifier the library lacks leaves no null
// entry behind.
void resolve(const QStringList& ids, std::vector<const Preset*>& out)
{
    for (const QString& id : ids)
        if (const Preset* p = Library::find(id))
            out.push_back(p);
}

} // namespace

QList<PickerEntry> picker(qsizetype mineCount)
{
    // Only the label carries the count: with 3 user presets it reads "My Presets (3)" while the
    // value stays "My Presets", which is what list() compares with.
    QList<PickerEntry> out {{all, all}, {favorites, favorites}, {recent, recent},
        {mine, mine + QStringLiteral(" (") + QString::number(mineCount) + u')'}, {{}, {}, true}};
    for (const QString& category : Library::categories())
        out.append({category, category});
    return out;
}

QString header()
{
    return QString::number(Library::presets().size()) + QStringLiteral(" effects");
}

std::vector<const Preset*> list(const QString& category, const QString& search, const Sources& sources)
{
    std::vector<const Preset*> source;
    if (category == all) {
        source.reserve(Library::presets().size());
        for (const Preset& p : Library::presets())
            source.push_back(&p);
    } else if (category == favorites) {
        resolve(sources.favorites, source);
    } else if (category == recent) {
        resolve(sources.recent, source);
    } else if (category == mine) {
        if (sources.mine)
            for (const Preset& p : *sources.mine)
                source.push_back(&p);
    } else {
        // A name that no category has leaves source empty, so the caller gets an empty list rather
        // than an error.
        for (const Library::Category& c : Library::byCategory())
            if (c.name == category) {
                source = c.presets;
                break;
            }
    }
    // An empty text would match every preset below, so the second pass is skipped.
    if (search.isEmpty())
        return source;
    std::vector<const Preset*> out;
    // Filtering keeps the order of source, so favourites and recents stay in their own order while
    // searching.
    for (const Preset* p : source)
        if (p->name.contains(search, Qt::CaseInsensitive)
            || p->category.contains(search, Qt::CaseInsensitive))
            out.push_back(p);
    return out;
}

QString detail(const Preset& preset)
{
    if (preset.layers.size() < 2)
        return preset.category;
    return preset.category + QStringLiteral(" · ") + QString::number(preset.layers.size())
        + QStringLiteral(" layers");
}

Swatch swatch(const QString& category)
{
    static const QList<std::pair<QString, Swatch>> table {
        {QStringLiteral("Color Looks"), Swatch::accent},
        {QStringLiteral("Film Stocks"), Swatch::accent},
        {QStringLiteral("Adjust"), Swatch::accent},
        {QStringLiteral("Duotone"), Swatch::purple},
        {QStringLiteral("Black & White"), Swatch::grey},
        {QStringLiteral("Blur"), Swatch::blue},
        {QStringLiteral("Glow"), Swatch::yellow},
        {QStringLiteral("Light"), Swatch::yellow},
        {QStringLiteral("Glitch"), Swatch::pink},
        {QStringLiteral("Distort"), Swatch::teal},
        {QStringLiteral("Motion"), Swatch::orange},
        {QStringLiteral("Film"), Swatch::brown},
    };
    // The match is exact, including case; a category not in the table gets accent2.
    for (const auto& [name, kind] : table)
        if (name == category)
            return kind;
    return Swatch::accent2;
}

QString dragText(const Preset& preset)
{
    return QStringLiteral("fx:") + preset.id;
}

QString nothingToAdd(const Preset& preset)
{
    return preset.name + QStringLiteral(" can't be added: its effect is not in this version.");
}

void apply(EditorModel& model, const Preset& preset)
{
    // The layers are checked on the reference made from the preset, since that is what gets
    // applied. With no clip selected, even an empty reference goes on to model.apply(), so its
    // refusal about the selection is shown instead of nothingToAdd().
    const EffectPresetRef ref = preset.ref();
    if (ref.layers.isEmpty() && model.selectedClip()) {
        model.setStatus(nothingToAdd(preset));
        return;
    }
    showRefusal(model, model.apply(ref));
}

} // namespace tx::EffectsList
