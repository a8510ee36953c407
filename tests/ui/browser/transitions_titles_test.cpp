/*
 * Checks the transitions tab and the titles tab as widgets built over the fixture's model. Each
 * test drives them by clicks, menu actions or selection changes, then judges the labels, the
 * status text and the clips that end up in the project. The presets are filled before the base
 * set-up runs, and a project is loaded before a selection names one of its clips. Drag data is
 * asked for straight from a row, so no real drag takes place.
 */
#include "browser_fixture.h"

#include "browser/transition_list.h"
#include "editor/interaction.h"
#include "ui/browser/titles_tab.h"
#include "ui/browser/transition_row.h"
#include "ui/browser/transitions_tab.h"
#include "ui/kit/label2.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QTest>

namespace tx::test {

namespace {

class TransitionsTabTest : public BrowserViews {
protected:
    void SetUp() override
    {
        // The one dissolve stands between two wipes on purpose: a tab that listed presets in this
        // order, without grouping them by section, would fail the listing test.
        presets = {{QStringLiteral("t.wipe-left"), QStringLiteral("Wipe Left"), QStringLiteral("Wipes"),
                       QStringLiteral("wipe"), {}},
            {QStringLiteral("t.cross-dissolve"), QStringLiteral("Cross Dissolve"),
                QStringLiteral("Dissolves"), QStringLiteral("dissolve"), {}},
            {QStringLiteral("t.wipe-up"), QStringLiteral("Wipe Up"), QStringLiteral("Wipes"),
                QStringLiteral("wipe"), {}}};
        BrowserViews::SetUp();
    }
};

TEST_F(TransitionsTabTest, ListsTheCatalogueBySectionWithTheCountAndTheDragHint)
{
    TransitionsTab tab(*model, look);
    EXPECT_EQ(tab.header()->text(), QStringLiteral("3 transitions"));
    EXPECT_EQ(tab.sectionTitles(), (QStringList {QStringLiteral("Dissolves"), QStringLiteral("Wipes")}));
    QStringList ids;
    for (const TransitionRow* row : tab.rows())
        ids.append(row->preset().id);
    // The first preset given is a wipe, yet the dissolve comes first here, so the rows follow the
    // section titles and not the preset order. Later tests rely on this: row 0 is the cross
    // dissolve and row 1 the left wipe.
    EXPECT_EQ(ids,
        (QStringList {
            QStringLiteral("t.cross-dissolve"), QStringLiteral("t.wipe-left"), QStringLiteral("t.wipe-up")}));
    EXPECT_EQ(tab.hint()->text(), TransitionList::dragHint);
    EXPECT_EQ(tab.hint()->palette().color(QPalette::WindowText), look.soft);
}

TEST_F(TransitionsTabTest, HintAndAddFollowTheSelectionAtOnce)
{
    TransitionsTab tab(*model, look);
    for (const TransitionRow* row : tab.rows())
        EXPECT_FALSE(row->addButton()->isEnabled());
    // The id belongs to no cut of a project; a selection that isn't empty is enough to enable the
    // buttons. One cut keeps the usual hint, and two bring the count and the accent colour.
    model->setSelectedCuts({QUuid::createUuid()});
    EXPECT_EQ(tab.hint()->text(), TransitionList::dragHint);
    EXPECT_TRUE(tab.rows()[0]->addButton()->isEnabled());
    model->setSelectedCuts({QUuid::createUuid(), QUuid::createUuid()});
    EXPECT_EQ(tab.hint()->text(),
        QStringLiteral("2 cuts selected: double-click a transition to put it on all of them."));
    EXPECT_EQ(tab.hint()->palette().color(QPalette::WindowText), look.accent);
}

TEST_F(TransitionsTabTest, DoubleClickWithNothingSelectedStillAsksTheModel)
{
    TransitionsTab tab(*model, look);
    tab.show();
    TransitionRow* row = tab.rows()[0];
    // The Add button is disabled now, but a double-click on the row still reaches the model, which
    // answers with a status telling the user what to select.
    QTest::mouseDClick(row, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(model->status(), QStringLiteral("Select the clip the transition should lead into."));

    // The menu is made without a parent, so the test has to own and delete it.
    std::unique_ptr<QMenu> menu(row->menu(nullptr));
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->text(), TransitionList::addToSelected);
    EXPECT_EQ(menu->actions()[1]->text(), TransitionList::putOnEveryCut);
    menu->actions()[1]->trigger();
    EXPECT_EQ(model->status(), QStringLiteral("There are no cuts yet. Split some clips first."));
}

TEST_F(TransitionsTabTest, AddPutsThePresetIntoTheSelectedClip)
{
    Project p = sample();
    load(p);
    // A selected clip enables Add just as selected cuts do, so the hint's count of cuts isn't the
    // only way in.
    model->setSelection(Selection::clip(p.tracks[2].clips[1].id));
    TransitionsTab tab(*model, look);
    ASSERT_TRUE(tab.rows()[0]->addButton()->isEnabled());
    tab.rows()[0]->addButton()->click();
    // The clip is read back from the model by its id, because p is the test's own project and
    // doesn't show the edit.
    const std::optional<Clip> b = model->clip(p.tracks[2].clips[1].id);
    ASSERT_TRUE(b && b->transitionIn);
    EXPECT_EQ(b->transitionIn->presetID, QStringLiteral("t.cross-dissolve"));
}

TEST_F(TransitionsTabTest, ADragCarriesOnlyTheTransitionStringAndClearsTheMediaGhost)
{
    TransitionsTab tab(*model, look);
    // The ghost is set first so that its clearing by dragData can be seen at the end.
    model->interaction().setDragMedia(media(3));
    std::unique_ptr<QMimeData> mime(tab.rows()[1]->dragData());
    EXPECT_EQ(mime->formats(), QStringList {QStringLiteral("text/plain")});
    EXPECT_EQ(mime->text(), QStringLiteral("tr:t.wipe-left"));
    EXPECT_FALSE(model->interaction().dragMedia());
}

TEST_F(BrowserViews, TitlesTabAddsOneTitlePerClickAndTheSolidsByName)
{
    TitlesTab tab(*model, look);
    ASSERT_EQ(tab.titleButtons().size(), 8);
    QStringList names, tips;
    for (const QAbstractButton* s : tab.swatches()) {
        names.append(s->text());
        tips.append(s->toolTip());
    }
    EXPECT_EQ(names,
        (QStringList {QStringLiteral("Black"), QStringLiteral("White"), QStringLiteral("Amber"),
            QStringLiteral("Cyan"), QStringLiteral("Red")}));
    EXPECT_EQ(tips[2], QStringLiteral("Add a amber background"));

    // Gathers the clips of every track, so the counts below don't depend on which track a title or
    // a solid lands on.
    auto allClips = [this] {
        QList<Clip> out;
        for (const Track& t : project().tracks)
            out += t.clips;
        return out;
    };
    // Swatch 3 is Cyan in the list of names above. The count of 1 afterwards also shows that the
    // project held no clips before this click.
    tab.swatches()[3]->click();
    QList<Clip> now = allClips();
    ASSERT_EQ(now.size(), 1);
    EXPECT_EQ(now[0].name, QStringLiteral("Cyan solid"));
    ASSERT_TRUE(now[0].solid);
    EXPECT_EQ(*now[0].solid, (RGBA {0.25, 0.82, 1, 1}));

    tab.titleButtons()[0]->click();
    EXPECT_EQ(allClips().size(), 2);
}

} // namespace

} // namespace tx::test
