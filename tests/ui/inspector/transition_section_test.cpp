/*
 * Shows a clip with an incoming transition in the inspector, works the slider or the remove button
 * of its section, then reads the clip in the project back. What the section displays and what the
 * project stores are checked side by side, so neither can drift unnoticed. Undo steps are counted
 * too: showing a clip must add none, and removing the transition must add exactly one.
 */
#include "ui/inspector/transition_section.h"

#include "section_fixture.h"

#include <QLabel>
#include <gtest/gtest.h>

namespace tx::test {

namespace {

class TransitionSectionTest : public SectionFixture {
protected:
    void showWith(double clipLength, double transitionLength, const QString& preset = "t.cross-dissolve")
    {
        Clip c = makeClip(QStringLiteral("Beach.mov"), 2, clipLength);
        c.transitionIn = TransitionInstance {preset, QStringLiteral("dissolve"), transitionLength, {}};
        show(c);
    }
    // Looks the section up on each call and gives null when there is none, so a pointer kept from
    // earlier must not be used after a removal.
    TransitionSection* transition() const
    {
        return section<TransitionSection>(ClipAdjustments::Section::transition);
    }
};

TEST_F(TransitionSectionTest, TheSliderSpansFromATenthToTheClipsLengthWithinTheLimits)
{
    // The upper end is the clip's length held between 0.2 and 4: 10 gives 4, 1.5 stays, and 0.15
    // rises to 0.2, which keeps the range above its lower end of 0.1.
    const struct {
        double clip;
        double upper;
    } cases[] = {{10, 4}, {1.5, 1.5}, {0.15, 0.2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clip);
        EXPECT_DOUBLE_EQ(TransitionSection::upperEnd(c.clip), c.upper);
        showWith(c.clip, 0.1);
        ASSERT_NE(transition(), nullptr);
        EXPECT_DOUBLE_EQ(transition()->slider()->lo(), 0.1);
        EXPECT_DOUBLE_EQ(transition()->slider()->hi(), c.upper);
    }
}

TEST_F(TransitionSectionTest, ItNamesThePresetShowsTheLengthAndStoresTheDraggedValue)
{
    showWith(10, 1);
    TransitionSection* s = transition();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->title(), "Transition in");
    EXPECT_EQ(s->nameLabel()->text(), "Cross Dissolve");
    EXPECT_EQ(s->readout()->text(), "1.0s");
    slide(s->slider(), 4);
    EXPECT_DOUBLE_EQ(current().transitionIn->duration, 4.0);
    EXPECT_EQ(s->readout()->text(), "4.0s");
    EXPECT_EQ(transition(), s) << "the section lived through the change";
}

TEST_F(TransitionSectionTest, ALengthBeyondTheRangeIsShownAsStoredAndKeptUntilTheSliderMoves)
{
    showWith(10, 6, QStringLiteral("user.made-up"));
    TransitionSection* s = transition();
    EXPECT_EQ(s->nameLabel()->text(), "dissolve") << "an unknown preset is named by its engine";
    EXPECT_EQ(s->readout()->text(), "6.0s");
    // Positions are compared rather than values, because the stored 6 lies past the upper end of
    // 4.
    EXPECT_DOUBLE_EQ(s->slider()->xFor(s->slider()->value()), s->slider()->xFor(4)) << "pinned to its end";
    EXPECT_EQ(steps(), 0u) << "showing writes nothing";
    EXPECT_DOUBLE_EQ(current().transitionIn->duration, 6.0);
    slide(s->slider(), 2);
    EXPECT_NEAR(current().transitionIn->duration, 2.0, 1e-9);
}

TEST_F(TransitionSectionTest, RemoveClearsTheTransitionInOneChangeAndTheSectionGoes)
{
    showWith(10, 1);
    const Project before = project();
    press(transition()->removeButton());
    EXPECT_FALSE(current().transitionIn.has_value());
    // Deferred deletions run only when their events are delivered; without this the lookup below
    // could still find the old section.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(transition(), nullptr);
    EXPECT_FALSE(adjustments->groups()[1].contains(ClipAdjustments::Section::transition));
    expectOneUndoStepBackTo(before);
}

TEST_F(TransitionSectionTest, AClipWithoutATransitionHasNoSection)
{
    show(makeClip(QStringLiteral("Plain"), 0, 4));
    EXPECT_EQ(transition(), nullptr);
}

} // namespace

} // namespace tx::test
