/*
 * Checks the compact layout at two levels: the plain arithmetic of CompactSizes, then a real
 * CompactLayout of 1400 by 700 whose module rectangles are compared. Changes reach the layout
 * through the shared Workspace, which knows what is undocked or hidden, or through its own drag
 * calls, which write to Defaults. Modules that go give up their room and their splitter, so the
 * expected rectangles are sums of widths and splitters.
 */
#include "ui/window/compact_layout.h"

#include "platform/sys/defaults.h"
#include "support/editor_fixture.h"
#include "ui/theme/look.h"
#include "ui/timeline/timeline_panel.h"
#include "ui/window/compact_sizes.h"
#include "ui/window/main_view.h"
#include "ui/window/module_placeholder.h"
#include "ui/window/split_handle.h"
#include "ui/window/undocked_placeholder.h"
#include "ui/window/viewer_panel.h"
#include "ui/window/workspace.h"

#include <QPushButton>
#include <gtest/gtest.h>

namespace tx::test {
namespace {

struct TopRowCase {
    const char* name;
    double height;
    double splitFrac;
    double expected;
};

class TopRowHeight : public ::testing::TestWithParam<TopRowCase> { };

TEST_P(TopRowHeight, KeepsTheTimelineAndTheTopRowUsable)
{
    const TopRowCase c = GetParam();
    EXPECT_DOUBLE_EQ(CompactSizes::topRowHeight(c.height, c.splitFrac, true, true), c.expected);
}

// The share is raised to at least 300, then cut so that the timeline keeps 180, and the cut wins.
// 900 × 0.3 = 270 becomes 300; 1000 × 0.85 = 850 becomes 820; 400 × 0.48 = 192 is raised to 300
// and then cut to 400 - 180 = 220.
INSTANTIATE_TEST_SUITE_P(CompactSizes, TopRowHeight,
    ::testing::Values(TopRowCase {"share_of_700", 700, 0.48, 336}, TopRowCase {"short_400", 400, 0.48, 220},
        TopRowCase {"short_400_any_split", 400, 0.85, 220}, TopRowCase {"at_least_300", 900, 0.3, 300},
        TopRowCase {"timeline_keeps_180", 1000, 0.85, 820}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CompactSizes, WithoutTheSplitTheTopRowTakesEverything)
{
    // Either flag off is enough to give the row the full 700 instead of 336.
    EXPECT_DOUBLE_EQ(CompactSizes::topRowHeight(700, 0.48, true, false), 700);
    EXPECT_DOUBLE_EQ(CompactSizes::topRowHeight(700, 0.48, false, true), 700);
}

TEST(CompactSizes, DragsClampUpperFirstLowerLast)
{
    // The browser may take 45% of the width: 330 + 500 = 830 comes down to 450. In a width of 400
    // that limit is 180, below the least width of 220, so 220 is applied last and wins.
    EXPECT_DOUBLE_EQ(CompactSizes::dragBrowser(330, 500, 1000), 450);
    EXPECT_DOUBLE_EQ(CompactSizes::dragBrowser(330, -500, 1000), 220);
    EXPECT_DOUBLE_EQ(CompactSizes::dragBrowser(330, 0, 400), 220) << "below 489 points the lower limit wins";
    EXPECT_DOUBLE_EQ(CompactSizes::dragInspector(340, 200, 1000), 260) << "dragging right narrows it";
    EXPECT_DOUBLE_EQ(CompactSizes::dragInspector(340, -400, 1000), 500);
    // 340 + 100 = 440 is over the upper limit, which in a width of 500 no longer lies above the
    // least width, 260.
    EXPECT_DOUBLE_EQ(CompactSizes::dragInspector(340, -100, 500), 260);
    EXPECT_DOUBLE_EQ(CompactSizes::dragSplit(0.48, 10000, 700), 0.85);
    EXPECT_DOUBLE_EQ(CompactSizes::dragSplit(0.48, -10000, 700), 0.3);
    EXPECT_DOUBLE_EQ(CompactSizes::dragSplit(0.48, 70, 700), 0.58);
    EXPECT_DOUBLE_EQ(CompactSizes::dragSplit(0.48, 0.5, 0), 0.85) << "a zero height divides by 1";
}

TEST(MainViewFrame, MinimumSizes)
{
    EXPECT_EQ(MainView::minimumFrame(false), QSize(1000, 600));
    EXPECT_EQ(MainView::minimumFrame(true), QSize(900, 156));
}

class CompactLayoutTest : public EditOps {
protected:
    void SetUp() override
    {
        make();
        layout = std::make_unique<CompactLayout>(*model, Look::studio(), workspace, defaults, nullptr);
        layout->resize(1400, 700);
        layout->show(); // a hidden widget gets its resize event only when shown
    }
    void TearDown() override { layout.reset(); }

    // Passes the whole set at once, so modules undocked earlier have to be named again to stay
    // out.
    void undock(std::initializer_list<Module> modules)
    {
        QSet<Module> set;
        for (Module m : modules)
            set.insert(m);
        workspace.setUndocked(set);
    }
    // isHidden() tells the widget's own state, whereas isVisible() would also depend on its
    // parents.
    static bool shown(const QWidget* w) { return !w->isHidden(); }
    static QRect box(const QWidget* w) { return w->geometry(); }

    Defaults defaults;
    // Built from defaults, so it has to be declared after them.
    Workspace workspace {defaults};
    std::unique_ptr<CompactLayout> layout;
};

TEST_F(CompactLayoutTest, FreshSettingsPlaceTheModules)
{
    EXPECT_EQ(layout->browser()->geometry(), QRect(0, 0, 330, 336));
    EXPECT_EQ(layout->inspector()->geometry(), QRect(1400 - 340, 0, 340, 336));
    EXPECT_EQ(layout->viewer()->geometry().left(), 330 + 6);
    // QRect::right() is the last column inside the rectangle, hence the extra 1; bottom() below
    // gives 699 in a height of 700 for the same reason.
    EXPECT_EQ(layout->viewer()->geometry().right(), 1400 - 340 - 6 - 1);
    EXPECT_EQ(box(layout->timeline()).top(), 336 + 6);
    EXPECT_EQ(box(layout->timeline()).bottom(), 699);
    EXPECT_EQ(ModulePlaceholder::text(Module::browser),
        layout->browser()
            ->findChild<QWidget*>(QStringLiteral("placeholderText"))
            ->property("text")
            .toString());
}

TEST_F(CompactLayoutTest, TheBrowserViewTakesThePlaceholdersPlaceAndLeavesWithTheModule)
{
    auto* view = new QWidget;
    layout->setBrowser(view);
    // setBrowser() makes the layout the view's parent, so the layout deletes it.
    EXPECT_EQ(view->parentWidget(), layout.get());
    EXPECT_FALSE(shown(layout->browser()));
    EXPECT_TRUE(shown(view));
    EXPECT_EQ(view->geometry(), QRect(0, 0, 330, 336));
    layout->dragBrowser(40);
    layout->endDrags();
    EXPECT_EQ(view->geometry().width(), 370);
    undock({Module::browser});
    EXPECT_FALSE(shown(view));
    // Undocking does not bring the placeholder back, though the view has left its place.
    EXPECT_FALSE(shown(layout->browser()));
}

TEST_F(CompactLayoutTest, DragsStoreTheirValuesAndEndFreshly)
{
    layout->dragBrowser(100);
    layout->dragBrowser(500);
    // 330 + 500 = 830, held to 45% of 1400, which is 630.
    EXPECT_DOUBLE_EQ(*defaults.number(CompactSizes::browserKey), 0.45 * 1400);
    layout->endDrags();
    // Counts from 630 and not from the 330 the first drag began with, which would give 320.
    layout->dragBrowser(-10);
    EXPECT_DOUBLE_EQ(*defaults.number(CompactSizes::browserKey), 0.45 * 1400 - 10)
        << "a new drag starts from the stored width";
    layout->dragSplit(700);
    EXPECT_DOUBLE_EQ(*defaults.number(CompactSizes::splitKey), 0.85);
}

TEST_F(CompactLayoutTest, UndockedViewerLeavesAPlaceholderThatDocksItBack)
{
    undock({Module::viewer});
    EXPECT_FALSE(shown(layout->viewer()));
    ASSERT_TRUE(shown(layout->viewerPlaceholder()));
    EXPECT_EQ(UndockedPlaceholder::message(Module::viewer), QStringLiteral("Viewer is in its own window"));
    // The button docks the module in the workspace, and the layout follows by swapping the
    // placeholder for the viewer again.
    layout->viewerPlaceholder()->dockButton()->click();
    EXPECT_TRUE(workspace.isDocked(Module::viewer));
    EXPECT_TRUE(shown(layout->viewer()));
    EXPECT_FALSE(shown(layout->viewerPlaceholder()));
}

TEST_F(CompactLayoutTest, UndockedBrowserAndHiddenInspectorGiveTheirRoom)
{
    undock({Module::browser});
    workspace.setInspectorHidden(true);
    EXPECT_FALSE(shown(layout->browser()));
    EXPECT_FALSE(shown(layout->browserSplit()));
    EXPECT_FALSE(shown(layout->inspector()));
    EXPECT_FALSE(shown(layout->inspectorSplit()));
    EXPECT_EQ(layout->viewer()->geometry().width(), 1400);
}

TEST_F(CompactLayoutTest, WithoutATopRowTheTimelineFillsTheLayout)
{
    undock({Module::browser, Module::viewer});
    workspace.setInspectorHidden(true);
    EXPECT_FALSE(layout->topRowShown());
    EXPECT_EQ(box(layout->timeline()), QRect(0, 0, 1400, 700));
    EXPECT_FALSE(shown(layout->rowSplit()));

    undock({Module::browser, Module::viewer, Module::timeline});
    EXPECT_TRUE(shown(layout->timelinePlaceholder()));
    EXPECT_EQ(layout->timelinePlaceholder()->geometry(), QRect(0, 0, 1400, 700));
}

TEST_F(CompactLayoutTest, UndockedTimelineGivesTheTopRowTheWholeHeight)
{
    undock({Module::timeline});
    EXPECT_FALSE(shown(layout->rowSplit()));
    // Unlike the case without a top row, no placeholder is needed: the top row takes over the
    // timeline's room.
    EXPECT_FALSE(shown(layout->timelinePlaceholder()));
    EXPECT_EQ(layout->viewer()->geometry().height(), 700);
}

} // namespace
} // namespace tx::test
