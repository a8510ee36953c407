/*
 * Drives the strip of sequence tabs against a live editor model. The fixture builds one strip per
 * test; the tests press tabs, trigger menu actions or change the model directly, then read the tab
 * names back in order. The active sequence stands first and parked ones follow, so a switch shows
 * up as a change of order. A single click takes effect only after the double-click time, which the
 * tests pass by advancing the fixture's scheduler instead of waiting.
 */
#include "support/editor_fixture.h"
#include "ui/kit/kit_test_support.h"

#include "ui/kit/icon_button.h"
#include "ui/kit/sequence_tab.h"
#include "ui/timeline/sequence_tabs.h"

#include <QAction>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QStyleHints>

namespace tx::test {

namespace {

class SequenceTabsTest : public EditorFixture {
protected:
    void SetUp() override
    {
        makeReady();
        tabs = std::make_unique<SequenceTabs>(*model, Look::studio());
        tabs->resize(600, 30);
    }
    // Drops the strip while the model it was built on still exists.
    void TearDown() override { tabs.reset(); }

    QStringList menuTexts(int index)
    {
        QStringList texts;
        const auto menu = tabs->menuFor(index);
        for (QAction* a : menu->actions())
            texts << a->text();
        return texts;
    }

    // Picks the action by its exact text, without opening the menu. A text that matches no action
    // triggers nothing here, so the caller's expectations have to notice.
    void trigger(int index, const QString& text)
    {
        auto menu = tabs->menuFor(index);
        for (QAction* a : menu->actions())
            if (a->text() == text)
                a->trigger();
    }

    // Adds a parked sequence named `name` without switching to it.
    QUuid park(const QString& name)
    {
        (void)model->newSequence(name, false, std::nullopt, false);
        // Counts on the new sequence being listed last. Its id is present because the sequence is
        // parked; the active one has none.
        return *model->sequenceNames().last().first;
    }

    QStringList shownNames() const
    {
        QStringList names;
        for (int i = 0; i < tabs->tabCount(); ++i)
            names << tabs->tabAt(i)->name();
        return names;
    }

    double doubleClickWait() const
    {
        // Qt gives the interval in milliseconds and the scheduler counts seconds, so 400 ms
        // becomes 0.4. It is a platform setting, hence the tests scale it rather than assume a
        // number.
        return QGuiApplication::styleHints()->mouseDoubleClickInterval() / 1000.0;
    }

    std::unique_ptr<SequenceTabs> tabs;
};

TEST_F(SequenceTabsTest, OneAccentTabNamedMainCutWithoutDelete)
{
    ASSERT_EQ(tabs->tabCount(), 1);
    SequenceTab* tab = tabs->tabAt(0);
    EXPECT_EQ(tab->name(), "Main cut");
    EXPECT_TRUE(tab->active());
    EXPECT_EQ(tab->toolTip(), SequenceTabs::activeTooltip);
    tab->resize(tab->sizeHint());
    EXPECT_TRUE(sameColour(grabImage(tab).pixelColor(3, tab->height() / 2), Look::studio().accent));
    EXPECT_EQ(menuTexts(0), QStringList({"Rename", "Duplicate This Sequence"}));
    EXPECT_EQ(tabs->plusButton()->toolTip(), SequenceTabs::plusTooltip);
    EXPECT_EQ(SequenceTabs::key(std::nullopt), "main");
}

TEST_F(SequenceTabsTest, ParkedTabsOfferDeleteButNotDuplicate)
{
    const QUuid id = park("B-roll");
    ASSERT_EQ(shownNames(), QStringList({"Main cut", "B-roll"}));
    EXPECT_FALSE(tabs->tabAt(1)->active());
    EXPECT_EQ(tabs->tabAt(1)->toolTip(), SequenceTabs::parkedTooltip);
    EXPECT_EQ(menuTexts(1), QStringList({"Rename", "Delete Sequence"}));
    EXPECT_EQ(SequenceTabs::key(id), id.toString(QUuid::WithoutBraces).toUpper());

    trigger(1, "Delete Sequence");
    EXPECT_EQ(shownNames(), QStringList({"Main cut"}));
    // The label "Main cut" stands for an active sequence without a name; none is stored for it.
    EXPECT_EQ(model->project().activeSequenceName, std::nullopt);
}

TEST_F(SequenceTabsTest, ClickingTheActiveTabDoesNothing)
{
    park("B-roll");
    const Project before = model->project();
    click(tabs->tabAt(0), {5, 5}, 1000);
    // Runs past the point where a delayed switch would fire; comparing earlier would prove
    // nothing.
    scheduler.advance(doubleClickWait() + 0.1);
    EXPECT_EQ(model->project(), before);
    EXPECT_FALSE(tabs->renaming());
}

TEST_F(SequenceTabsTest, ASingleClickSwitchesOnceTheDoubleClickTimeHasPassed)
{
    park("B-roll");
    click(tabs->tabAt(1), {5, 5}, 1000);
    EXPECT_EQ(shownNames().front(), "Main cut"); // still waiting for a possible second click
    scheduler.advance(doubleClickWait() + 0.01);
    EXPECT_EQ(shownNames(), QStringList({"B-roll", "Main cut"}));
    EXPECT_EQ(model->status(), "Now editing \"B-roll\".");
}

TEST_F(SequenceTabsTest, ADoubleClickShowsTheRenameFieldAndDoesNotSwitch)
{
    const QUuid id = park("B-roll");
    SequenceTab* tab = tabs->tabAt(1);
    click(tab, {5, 5}, 1000);
    click(tab, {6, 5}, 1100);
    ASSERT_TRUE(tabs->renaming());
    EXPECT_EQ(*tabs->renaming(), SequenceTabs::key(id));
    ASSERT_TRUE(tabs->renameField());
    EXPECT_EQ(tabs->renameField()->text(), "B-roll");
    EXPECT_EQ(tabs->renameField()->placeholderText(), "Name");
    // The second click must cancel the switch the first one left pending: even three waits later
    // the order is unchanged.
    scheduler.advance(doubleClickWait() * 3);
    EXPECT_EQ(shownNames().front(), "Main cut");

    // A triple click is still a double click: the field stays on that tab.
    click(tab, {6, 5}, 1200);
    EXPECT_EQ(*tabs->renaming(), SequenceTabs::key(id));
}

TEST_F(SequenceTabsTest, SubmittingPassesTheTextAsTypedAndClosesTheField)
{
    tabs->tabPressed(0, 2);
    ASSERT_TRUE(tabs->renameField());
    EXPECT_EQ(tabs->text(), "Main cut");
    tabs->setText("");
    emit tabs->renameField()->returnPressed();
    EXPECT_FALSE(tabs->renaming());
    EXPECT_FALSE(tabs->renameField());
    // The name is held as an optional, so what was typed must arrive as a stored name, not as
    // nullopt.
    EXPECT_EQ(model->project().activeSequenceName, QString(""));
    EXPECT_TRUE(model->canUndo());
}

TEST_F(SequenceTabsTest, TheOpenFieldSurvivesModelChangesAndMovesWithAnotherRename)
{
    park("B-roll");
    tabs->startRenaming(0);
    QLineEdit* field = tabs->renameField();
    ASSERT_TRUE(field);
    tabs->setText("Typed so far");
    SequenceTab* parked = tabs->tabAt(1);
    model->setStatus("Something else changed");
    // Comparing the pointer shows that the same field lived on; a rebuilt one could carry the same
    // text.
    EXPECT_EQ(tabs->renameField(), field);
    EXPECT_EQ(tabs->text(), "Typed so far");
    EXPECT_EQ(tabs->tabAt(1), parked); // updated in place, not rebuilt

    // Renaming another tab discards the typed text and shows that tab's name.
    trigger(1, "Rename");
    EXPECT_EQ(tabs->text(), "B-roll");
    // Still unnamed, so the discarded text was never submitted.
    EXPECT_EQ(model->project().activeSequenceName, std::nullopt);
}

TEST_F(SequenceTabsTest, ActiveRenameStaysWithTheActiveSequenceAcrossASwitch)
{
    const QUuid id = park("B-roll");
    tabs->startRenaming(0);
    (void)model->switchSequence(id);
    // "main" is the key of whichever sequence is active, not of a fixed one, so the open field now
    // belongs to B-roll.
    EXPECT_EQ(*tabs->renaming(), "main");
    EXPECT_EQ(shownNames(), QStringList({"B-roll", "Main cut"}));
}

TEST_F(SequenceTabsTest, PlusAndDuplicateMakeANewActiveSequence)
{
    emit tabs->plusButton()->clicked();
    EXPECT_EQ(tabs->tabCount(), 2);
    EXPECT_TRUE(model->project().tracks.isEmpty() || model->project().tracks.front().clips.isEmpty());
    trigger(0, "Duplicate This Sequence");
    EXPECT_EQ(tabs->tabCount(), 3);
    EXPECT_TRUE(shownNames().front().endsWith(" copy"));
}

} // namespace

} // namespace tx::test
