// The effects tab's lists without widgets: the picker, the lists by category and search text, the
// second line of a row, the swatches, and how a preset goes on the selected clip.
#include "browser/effects_list.h"
#include "browser/effects_list_model.h"
#include "presets/library.h"
#include "support/editor_fixture.h"

#include <QMimeData>

namespace tx::test {

namespace {

// Turns the presets into identifiers in the same order, so comparisons cover both content and
// order and a failure prints readable names.
QStringList ids(const std::vector<const Preset*>& presets)
{
    QStringList out;
    for (const Preset* p : presets)
        out.append(p->id);
    return out;
}

// Makes a preset with a single layer and no parameters. The engine name is taken as given, so a
// test can also name one that does not exist.
Preset userPreset(const char* id, const char* name, const char* engine)
{
    return {QString::fromLatin1(id), QString::fromLatin1(name), QStringLiteral("My Presets"),
        {PresetLayer {engine, {}}}};
}

TEST(EffectsList, ThePickerListsTheFourListsADividerAndEveryCategory)
{
    // The count passed in goes into the label only. The value stays "My Presets", so a chosen
    // category remains valid when the number of user presets changes.
    const QList<EffectsList::PickerEntry> entries = EffectsList::picker(2);
    // Four lists and one divider come before the categories.
    ASSERT_EQ(entries.size(), 5 + Library::categories().size());
    // With no categories the loop below would pass without checking anything.
    EXPECT_FALSE(Library::categories().isEmpty());
    const QStringList labels {"All", "★ Favorites", "Recently Used", "My Presets (2)"};
    const QStringList values {"All", "★ Favorites", "Recently Used", "My Presets"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(entries[i].label, labels[i]);
        EXPECT_EQ(entries[i].value, values[i]);
        EXPECT_FALSE(entries[i].divider);
    }
    EXPECT_TRUE(entries[4].divider);
    for (int i = 0; i < Library::categories().size(); ++i) {
        EXPECT_EQ(entries[5 + i].value, Library::categories()[i]);
        EXPECT_EQ(entries[5 + i].label, Library::categories()[i]);
    }
    // The header counts the built-in presets.
    EXPECT_EQ(EffectsList::header(), QString::number(Library::presets().size()) + QStringLiteral(" effects"));
}

TEST(EffectsList, ListsByCategoryAndSearchTextInAnyCase)
{
    // The identifiers are in descending order, so a list sorted by them would fail the "My
    // Presets" case, which expects stored order.
    const std::vector<Preset> mine {
        userPreset("my.0000000b", "Soft Blur Mine", "gauss"), userPreset("my.0000000a", "Warm", "gauss")};
    const QString teal = QStringLiteral("color-looks.teal-&-orange");
    const QString portra = QStringLiteral("film-stocks.portra-400");
    // The members are favourites, recents and the user presets, the last by address, so mine has
    // to outlive sources. Of the four favourites, one is a user preset and one is unknown; both
    // drop out, leaving portra and teal.
    const EffectsList::Sources sources {
        {QStringLiteral("my.0000000a"), portra, QStringLiteral("gone.preset"), teal}, {teal}, &mine};

    // Works out the expected rows from the library itself, so adding built-in presets does not
    // break the test. An empty category stands for all of them, and an empty text matches
    // everything because every string contains it.
    auto matching = [](const QString& category, const QString& text) {
        QStringList out;
        for (const Preset& p : Library::presets())
            if ((category.isEmpty() || p.category == category)
                && (p.name.contains(text, Qt::CaseInsensitive)
                    || p.category.contains(text, Qt::CaseInsensitive)))
                out.append(p.id);
        return out;
    };
    // The search also looks at the category name, so "BLUR" within Blur keeps the whole category.
    // Within Glow the same word finds only presets that have it in their own name.
    const struct {
        const char* category;
        const char* search;
        QStringList expected;
    } cases[] = {
        {"All", "", matching({}, {})},
        // Names and categories alike, lower-case text finding capitals, only within the category.
        {"All", "blur", matching({}, QStringLiteral("blur"))},
        {"Blur", "BLUR", matching(QStringLiteral("Blur"), {})},
        {"Glow", "blur", matching(QStringLiteral("Glow"), QStringLiteral("blur"))},
        // The text is not trimmed.
        {"All", " teal", matching({}, QStringLiteral(" teal"))},
        // Favourites and recents resolve in the library only, in list order.
        {"★ Favorites", "", {portra, teal}},
        {"★ Favorites", "teal", {teal}},
        {"Recently Used", "", {teal}},
        {"My Presets", "", {QStringLiteral("my.0000000b"), QStringLiteral("my.0000000a")}},
        {"My Presets", "blur", {QStringLiteral("my.0000000b")}},
        {"No Such Category", "", {}},
    };
    // The star in the category is outside Latin-1, so the strings have to be read as UTF-8 to
    // match.
    for (const auto& c : cases)
        EXPECT_EQ(ids(EffectsList::list(QString::fromUtf8(c.category), QString::fromUtf8(c.search), sources)),
            c.expected)
            << c.category << " / " << c.search;
    // If only presets of the Blur category matched "blur", the case above could not show that
    // names are searched as well.
    EXPECT_GT(matching({}, QStringLiteral("blur")).size(), matching(QStringLiteral("Blur"), {}).size())
        << "no preset outside Blur names blur";

    // Only user presets marked: the favourites list is empty although the raw list holds one.
    EXPECT_TRUE(
        EffectsList::list(EffectsList::favorites, {}, {{QStringLiteral("my.0000000a")}, {}, &mine}).empty());
}

TEST(EffectsList, TheSecondLineCountsLayersFromTwoOn)
{
    Preset p {QStringLiteral("x"), QStringLiteral("X"), QStringLiteral("Color Looks"), {}};
    EXPECT_EQ(EffectsList::detail(p), QStringLiteral("Color Looks"));
    // No layers and one layer read the same; the count appears only when there is more than one.
    p.layers.resize(1);
    EXPECT_EQ(EffectsList::detail(p), QStringLiteral("Color Looks"));
    p.layers.resize(3);
    EXPECT_EQ(EffectsList::detail(p), QStringLiteral("Color Looks · 3 layers"));
    // Ties the check to a real built-in preset, which has to keep its three layers.
    EXPECT_EQ(EffectsList::detail(*Library::find(QStringLiteral("color-looks.teal-&-orange"))),
        QStringLiteral("Color Looks · 3 layers"));
}

TEST(EffectsList, SwatchesByCategory)
{
    using S = EffectsList::Swatch;
    // The last three have no colour of their own and get the fallback. "blur" is among them
    // because the comparison respects case, unlike the search.
    const std::pair<const char*, S> cases[]
        = {{"Color Looks", S::accent}, {"Film Stocks", S::accent}, {"Adjust", S::accent},
            {"Duotone", S::purple}, {"Black & White", S::grey}, {"Blur", S::blue}, {"Glow", S::yellow},
            {"Light", S::yellow}, {"Glitch", S::pink}, {"Distort", S::teal}, {"Motion", S::orange},
            {"Film", S::brown}, {"My Presets", S::accent2}, {"Tints", S::accent2}, {"blur", S::accent2}};
    for (const auto& [category, swatch] : cases)
        EXPECT_EQ(EffectsList::swatch(QString::fromUtf8(category)), swatch) << category;
}

TEST(EffectsListModel, RowsFollowCategorySearchAndSourcesAndDragTheirString)
{
    EffectsListModel list;
    // Before any category or search is set, the model shows all the built-in presets.
    EXPECT_EQ(list.rowCount(), int(Library::presets().size()));
    list.setSearch(QStringLiteral("teal & orange"));
    // Stops the test here if nothing was found, since the following lines read row 0.
    ASSERT_GE(list.rowCount(), 1);
    const QModelIndex teal = list.index(0);
    EXPECT_EQ(teal.data(EffectsListModel::idRole).toString(), QStringLiteral("color-looks.teal-&-orange"));
    EXPECT_EQ(teal.data(EffectsListModel::detailRole).toString(), QStringLiteral("Color Looks · 3 layers"));
    EXPECT_EQ(teal.data(Qt::ToolTipRole).toString(), EffectsList::rowTip);
    EXPECT_FALSE(teal.data(EffectsListModel::favoriteRole).toBool());
    // mimeData returns a new object that the caller has to delete.
    std::unique_ptr<QMimeData> mime(list.mimeData({teal}));
    ASSERT_TRUE(mime);
    // The dragged text is "fx:" followed by the preset's identifier.
    EXPECT_EQ(mime->text(), QStringLiteral("fx:color-looks.teal-&-orange"));

    // New favourites that leave the rows as they were redraw them without a reset.
    int resets = 0;
    int changed = 0;
    QObject::connect(&list, &QAbstractItemModel::modelReset, [&resets] { ++resets; });
    QObject::connect(&list, &QAbstractItemModel::dataChanged, [&changed] { ++changed; });
    // Only the favourites change, so the same rows remain and one dataChanged is enough. A reset
    // would make an attached view drop its selection.
    list.setSources({QStringLiteral("color-looks.teal-&-orange")}, {}, {});
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(changed, 1);
    EXPECT_TRUE(list.index(0).data(EffectsListModel::favoriteRole).toBool());

    // The star is on the raw identifier: a user preset shows it too.
    list.setSearch({});
    // The search was cleared first; "teal & orange" would have hidden the user preset called Warm.
    list.setCategory(EffectsList::mine);
    list.setSources({QStringLiteral("my.0000000a")}, {}, {userPreset("my.0000000a", "Warm", "gauss")});
    ASSERT_EQ(list.rowCount(), 1);
    EXPECT_TRUE(list.index(0).data(EffectsListModel::favoriteRole).toBool());
    EXPECT_TRUE(list.index(0).data(EffectsListModel::userRole).toBool());
    EXPECT_EQ(list.mineCount(), 1);
    // The same identifier that shows a star above gives no row here, because the favourites list
    // looks it up in the library only.
    list.setCategory(EffectsList::favorites);
    EXPECT_EQ(list.rowCount(), 0);
}

class EffectsApply : public EditOps {
protected:
    // Loads a project with one four-second clip on its first track and returns the clip's
    // identifier. Loading replaces the document, so the selection has to be set afterwards.
    // Neither leaves an undo step, which the tests expecting zero steps rely on.
    QUuid clipOnTrack()
    {
        Project p;
        const Clip c = makeClip(QStringLiteral("Shot"), 0, 4);
        p.tracks[0].clips = {c};
        load(p);
        return c.id;
    }
};

TEST_F(EffectsApply, APresetGoesOnTheSelectedClipAsOneStep)
{
    const QUuid clip = clipOnTrack();
    model->setSelection(Selection::clip(clip));
    // The copy is taken just before the preset is applied, so it is the state that one undo has to
    // bring back.
    const Project before = project();
    const Preset* teal = Library::find(QStringLiteral("color-looks.teal-&-orange"));
    EffectsList::apply(*model, *teal);
    // Each of the preset's three layers becomes an effect, yet together they make a single undo
    // step.
    ASSERT_EQ(model->clip(clip)->effects.size(), 3);
    EXPECT_EQ(model->status(), QStringLiteral("Added Teal & Orange."));
    expectOneUndoStepBackTo(before);
}

TEST_F(EffectsApply, WithoutAClipTheModelSaysSoAndNothingChanges)
{
    clipOnTrack();
    // The clip is there but not selected, so the message is about the selection and not about an
    // empty timeline.
    model->setSelection(Selection::none());
    const Project before = project();
    EffectsList::apply(*model, *Library::find(QStringLiteral("color-looks.teal-&-orange")));
    EXPECT_EQ(model->status(), QStringLiteral("Select a clip first, then pick an effect."));
    EXPECT_EQ(project(), before);
    // A refused preset must not leave an empty undo step either.
    EXPECT_EQ(steps(), 0u);
}

// A user preset whose engine this version lacks adds nothing: it is not reported as added.
TEST_F(EffectsApply, APresetWithNothingToMakeIsNotReportedAsAdded)
{
    const QUuid clip = clipOnTrack();
    model->setSelection(Selection::clip(clip));
    const Project before = project();
    // The preset has a layer, but no engine goes by that name, so there is nothing to put on the
    // clip although one is selected.
    const Preset lost = userPreset("my.0000000c", "Lost", "no-such-engine");
    EffectsList::apply(*model, lost);
    // The first comparison ties the status to the function that words it; the next one pins the
    // wording itself.
    EXPECT_EQ(model->status(), EffectsList::nothingToAdd(lost));
    EXPECT_EQ(model->status(), QStringLiteral("Lost can't be added: its effect is not in this version."));
    EXPECT_EQ(project(), before);
    EXPECT_EQ(steps(), 0u);
}

} // namespace

} // namespace tx::test
