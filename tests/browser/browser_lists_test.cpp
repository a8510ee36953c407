/*
 * Checks the texts, order and grouping behind the browser's tabs, transitions, solids and stickers
 * by calling their functions directly. Wording is compared with complete strings, so a changed
 * label fails here. The sticker list gets its files from a function passed in, which lets the test
 * count the reads. Only the check for adding a transition needs the fixture's model, because its
 * answer depends on the selection.
 */
#include "browser/browser_tabs.h"
#include "browser/sticker_list.h"
#include "browser/title_solids.h"
#include "browser/transition_list.h"
#include "support/editor_fixture.h"

namespace tx::test {

namespace {

TEST(BrowserTabs, FiveTabsAndAnyOtherValueShowsTitles)
{
    EXPECT_EQ(BrowserTabs::labels(),
        (QStringList {QStringLiteral("Media"), QStringLiteral("Effects"), QStringLiteral("Transitions"),
            QStringLiteral("Titles"), QStringLiteral("Music")}));
    using V = BrowserTabs::View;
    // 5 and −1 lie just outside the two ends and give the same view as tab 3.
    const std::pair<int, V> cases[] = {{0, V::media}, {1, V::effects}, {2, V::transitions}, {3, V::titles},
        {4, V::music}, {5, V::titles}, {-1, V::titles}};
    for (const auto& [tab, view] : cases)
        EXPECT_EQ(BrowserTabs::view(tab), view) << tab;
}

TransitionPresetRef preset(const char* id, const char* category)
{
    // The identifier doubles as the name; the checks look only at identifiers and categories.
    return {QString::fromLatin1(id), QString::fromLatin1(id), QString::fromLatin1(category), {}, {}};
}

TEST(TransitionList, SectionsInPlainCategoryOrderEachWithItsOwnPresetsInCatalogueOrder)
{
    // The categories are interleaved, so joining neighbours would not be enough: w1, d1, w2, l1,
    // d2 has to become d1 d2, then w1 w2, then l1.
    const QList<TransitionPresetRef> presets {preset("w1", "Wipes"), preset("d1", "Dissolves"),
        preset("w2", "Wipes"), preset("l1", "light"), preset("d2", "Dissolves")};
    const QList<TransitionList::Section> s = TransitionList::sections(presets);
    ASSERT_EQ(s.size(), 3);
    // Plain comparison: upper-case letters come before lower-case ones.
    EXPECT_EQ(s[0].category, QStringLiteral("Dissolves"));
    EXPECT_EQ(s[1].category, QStringLiteral("Wipes"));
    EXPECT_EQ(s[2].category, QStringLiteral("light"));
    ASSERT_EQ(s[1].presets.size(), 2);
    EXPECT_EQ(s[1].presets[0].id, QStringLiteral("w1"));
    EXPECT_EQ(s[1].presets[1].id, QStringLiteral("w2"));
    EXPECT_EQ(TransitionList::header(56), QStringLiteral("56 transitions"));
}

TEST(TransitionList, HintFollowsTheNumberOfSelectedCuts)
{
    EXPECT_EQ(TransitionList::hint(0).text, TransitionList::dragHint);
    // One selected cut still gets the plain hint; the accent starts at two.
    EXPECT_FALSE(TransitionList::hint(1).accent);
    EXPECT_EQ(TransitionList::hint(1).text, TransitionList::dragHint);
    const TransitionList::Hint two = TransitionList::hint(2);
    EXPECT_TRUE(two.accent);
    EXPECT_EQ(
        two.text, QStringLiteral("2 cuts selected: double-click a transition to put it on all of them."));
}

TEST(TitleSolids, FiveSolidsWithTheirNamesTipsAndColours)
{
    const QList<TitleSolids::Solid>& all = TitleSolids::all();
    QStringList names;
    for (const auto& s : all)
        names.append(s.name);
    EXPECT_EQ(names,
        (QStringList {QStringLiteral("Black"), QStringLiteral("White"), QStringLiteral("Amber"),
            QStringLiteral("Cyan"), QStringLiteral("Red")}));
    EXPECT_EQ(all[3].color, (RGBA {0.25, 0.82, 1, 1}));
    EXPECT_EQ(TitleSolids::clipName(all[3]), QStringLiteral("Cyan solid"));
    // The wording is kept as it is, article and all.
    EXPECT_EQ(TitleSolids::tooltip(all[2]), QStringLiteral("Add a amber background"));
}

TEST(StickerList, ReadsTheFolderOnOpeningOnly)
{
    QStringList folder {QStringLiteral("/s/Logo.GIF")};
    int reads = 0;
    // The folder is captured by reference, so a file appended later is there for the next read.
    StickerList list([&] {
        ++reads;
        return folder;
    });
    // A new list is closed and has read nothing yet.
    EXPECT_FALSE(list.open());
    EXPECT_TRUE(list.rows().isEmpty());
    list.toggle();
    ASSERT_EQ(list.rows().size(), 1);
    // The capital GIF ending is recognised like a small one: it is dropped from the name and
    // selects the stacked symbol.
    EXPECT_EQ(list.rows()[0].name, QStringLiteral("Logo"));
    EXPECT_EQ(list.rows()[0].symbol, QStringLiteral("photo.stack"));

    folder.append(QStringLiteral("/s/Badge.png"));
    EXPECT_EQ(list.rows().size(), 1); // added while open: not shown yet
    // The first toggle closes and the second opens again. Only the opening reads, which brings the
    // count to 2.
    list.toggle();
    list.toggle();
    EXPECT_EQ(reads, 2);
    ASSERT_EQ(list.rows().size(), 2);
    EXPECT_EQ(list.rows()[1].name, QStringLiteral("Badge"));
    EXPECT_EQ(list.rows()[1].symbol, QStringLiteral("photo"));
    // Only the last ending is dropped, so dots within the name survive.
    EXPECT_EQ(StickerList::row(QStringLiteral("/s/logo.v2.png")).name, QStringLiteral("logo.v2"));
}

class TransitionAdd : public EditOps { };

TEST_F(TransitionAdd, AddActsWithASelectedClipOrCut)
{
    EXPECT_FALSE(TransitionList::canAdd(*model));
    // A random identifier is enough: the answer depends on something being selected, not on the
    // cut being in the project.
    model->setSelectedCuts({QUuid::createUuid()});
    EXPECT_TRUE(TransitionList::canAdd(*model));
}

} // namespace

} // namespace tx::test
