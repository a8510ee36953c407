/*
 * Clicks through a collapsible group and reads back its open state, its chevron, its signals and
 * the visibility of its content. A group that is not on screen switches at once, while a shown one
 * runs an animation, which the test moves by hand with setCurrentTime instead of waiting. The last
 * test checks that a button placed beside the header keeps its clicks to itself.
 */
#include "kit_test_support.h"

#include "ui/kit/disclosure.h"
#include "ui/kit/group2.h"

#include <QLabel>
#include <QPushButton>
#include <QVariantAnimation>

namespace tx::test {

TEST(Group2, StartsFromItsOpenArgumentAndTheHeaderToggles)
{
    auto* content = new QLabel("Opacity");
    Group2 open("Transform", Look::studio(), content);
    open.resize(open.sizeHint());
    EXPECT_TRUE(open.isOpen());
    EXPECT_EQ(open.header()->chevron(), "chevron.down");
    // isHidden rather than isVisible: the group has not been shown, so isVisible would be false
    // for the content even when the group is open.
    EXPECT_FALSE(content->isHidden());

    QList<bool> toggles;
    QObject::connect(&open, &Group2::toggled, [&](bool on) { toggles << on; });
    // A click on the caption (the right part of the header) toggles like one on the chevron.
    Disclosure* header = open.header();
    header->resize(header->sizeHint());
    click(header, QPointF(header->width() - 3, header->height() / 2.0));
    EXPECT_FALSE(open.isOpen());
    EXPECT_TRUE(content->isHidden());
    EXPECT_EQ(header->chevron(), "chevron.right");
    click(header, QPointF(2, header->height() / 2.0));
    EXPECT_TRUE(open.isOpen());
    // One entry for each click, holding the state after it; a signal sent twice would lengthen the
    // list.
    EXPECT_EQ(toggles, QList<bool>({false, true}));

    auto* hidden = new QLabel("Keyer");
    Group2 closed("Composite", Look::studio(), hidden, false);
    EXPECT_FALSE(closed.isOpen());
    EXPECT_TRUE(hidden->isHidden());
    EXPECT_EQ(closed.header()->chevron(), "chevron.right");
    EXPECT_EQ(closed.trailing(), nullptr);
}

TEST(Group2, OnScreenTheContentGrowsAndShrinksInAFifteenthOfASecond)
{
    auto* content = new QLabel("Opacity\nBlend\nKey");
    Group2 group("Transform", Look::studio(), content);
    group.resize(300, 200);
    group.show();
    // The natural height is taken while the group is open, as the yardstick for the reopening
    // further down.
    const int full = content->sizeHint().height();
    Disclosure* header = group.header();

    click(header, QPointF(2, header->height() / 2.0));
    EXPECT_FALSE(group.isOpen());
    // The click creates the animation, so it is fetched afterwards, and fetched again after each
    // later click.
    QVariantAnimation* closing = group.animation();
    ASSERT_NE(closing, nullptr);
    EXPECT_EQ(closing->duration(), 150);
    // Ease-out: past the middle of the distance at half the time.
    const int shown = closing->startValue().toInt();
    EXPECT_EQ(shown, content->height());
    closing->setCurrentTime(75);
    // The content stays unhidden while it shrinks and is hidden only when the animation reaches
    // its end.
    EXPECT_FALSE(content->isHidden());
    EXPECT_LT(content->maximumHeight(), shown / 2);
    closing->setCurrentTime(150);
    EXPECT_TRUE(content->isHidden());
    // The group gives out no animation once it has finished, so `closing` is not used past this
    // point.
    EXPECT_EQ(group.animation(), nullptr);

    click(header, QPointF(2, header->height() / 2.0));
    QVariantAnimation* opening = group.animation();
    ASSERT_NE(opening, nullptr);
    EXPECT_FALSE(content->isHidden());
    opening->setCurrentTime(75);
    EXPECT_GT(content->maximumHeight(), full / 2);
    // Closed again half way: the shrink starts from the height reached, not from the full one.
    const int reached = content->maximumHeight();
    // This click lands while the opening animation is at 75 of 150 ms, so the group has to replace
    // a running animation with one in the other direction.
    click(header, QPointF(2, header->height() / 2.0));
    ASSERT_NE(group.animation(), nullptr);
    EXPECT_EQ(group.animation()->startValue().toInt(), reached);
    group.animation()->setCurrentTime(150);
    EXPECT_TRUE(content->isHidden());
    // The animation works by capping the height. The cap has to return to Qt's "no limit" value at
    // the end, or the content would stay squeezed when it is next shown.
    EXPECT_EQ(content->maximumHeight(), QWIDGETSIZE_MAX);
}

TEST(Group2, ClickingTheTrailingAccessoryDoesNotToggle)
{
    auto* reset = new QPushButton("Reset");
    int resets = 0;
    QObject::connect(reset, &QPushButton::clicked, [&] { ++resets; });
    Group2 group("Colour", Look::studio(), new QLabel("Exposure"), true, reset);
    group.resize(300, 120);
    group.show();
    click(reset, QPointF(reset->width() / 2.0, reset->height() / 2.0));
    EXPECT_EQ(resets, 1);
    EXPECT_TRUE(group.isOpen());
    // The button lies to the right of the header, not on it, so its clicks do not land in the area
    // that toggles.
    EXPECT_GT(reset->x(), group.header()->x() + group.header()->width());
}

} // namespace tx::test
