/*
 * Checks how stored panel sizes are brought back into range. The first test stores one value per
 * case and looks at both results of the hold: the size returned and what the store contains
 * afterwards. The second leaves the store out and checks the widths shown in layouts of several
 * sizes.
 */
#include "platform/sys/defaults.h"
#include "ui/window/compact_sizes.h"

#include <gtest/gtest.h>
#include <limits>
#include <nlohmann/json.hpp>

namespace tx {
namespace {

TEST(CompactHeld, StoredSizesAreHeldToTheScreenAndWrittenBack)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double screen = 1600;
    // A finite number out of range goes to its nearest limit: a browser of 1e308 becomes 1600, a
    // split of -0.25 becomes 0. An infinite one gives way to the default instead. Both are written
    // back; a string also yields the default but stays in the store.
    const struct {
        const char* what;
        nlohmann::json stored; // null: absent
        QString key;
        double want;
        bool rewritten;
    } cases[] = {
        {"browser far past the screen", 1e308, CompactSizes::browserKey, screen, true},
        {"browser far below its least", -1e308, CompactSizes::browserKey, CompactSizes::browserLeast, true},
        {"browser infinite", inf, CompactSizes::browserKey, CompactSizes::defaultBrowserW, true},
        {"browser within reach", 412.5, CompactSizes::browserKey, 412.5, false},
        {"browser absent", nullptr, CompactSizes::browserKey, CompactSizes::defaultBrowserW, false},
        {"inspector negative", -1e308, CompactSizes::inspectorKey, CompactSizes::inspectorLeast, true},
        {"inspector minus infinity", -inf, CompactSizes::inspectorKey, CompactSizes::defaultInspectorW, true},
        {"inspector a string: not a number, left as it is", "wide", CompactSizes::inspectorKey,
            CompactSizes::defaultInspectorW, false},
        {"split above one", 1e308, CompactSizes::splitKey, 1, true},
        {"split below zero", -0.25, CompactSizes::splitKey, 0, true},
        {"split at an end", 1.0, CompactSizes::splitKey, 1, false},
        {"split infinite", inf, CompactSizes::splitKey, CompactSizes::defaultSplitFrac, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Defaults defaults;
        // A null case stores nothing, so the key is really absent.
        if (!c.stored.is_null())
            defaults.setValue(c.key, c.stored);
        const nlohmann::json before = defaults.value(c.key);
        const CompactSizes::Stored held = CompactSizes::held(defaults, screen);
        // The key says which of the three fields the case is about.
        const double got = c.key == CompactSizes::browserKey ? held.browserW
            : c.key == CompactSizes::inspectorKey            ? held.inspectorW
                                                             : held.splitFrac;
        EXPECT_DOUBLE_EQ(got, c.want);
        if (c.rewritten) {
            ASSERT_TRUE(defaults.number(c.key).has_value());
            EXPECT_DOUBLE_EQ(*defaults.number(c.key), c.want) << "the store keeps what is drawn";
        } else {
            EXPECT_EQ(defaults.value(c.key), before) << "a value within reach is not rewritten";
        }
    }
}

TEST(CompactHeld, ShownWidthsLeaveTheViewerRoomInAnyLayout)
{
    // Whatever was stored, browser and inspector together leave part of the layout to the viewer.
    for (double layout : {1100.0, 1480.0, 2540.0})
        for (double stored : {0.0, 330.0, 1e6}) {
            SCOPED_TRACE(testing::Message() << "layout " << layout << ", stored " << stored);
            const double b = CompactSizes::shownBrowser(stored, layout);
            const double i = CompactSizes::shownInspector(stored, layout);
            EXPECT_GE(b, CompactSizes::browserLeast);
            EXPECT_GE(i, CompactSizes::inspectorLeast);
            // Both panels get the same stored value, so 1e6 pushes both to their limits at once.
            // At least 40 must remain after the two widths and the two splitters: in a layout of
            // 1100 with splitters of 6, the panels may take 1048 together.
            EXPECT_GE(layout - b - i - 2 * CompactSizes::splitterThickness, 40);
        }
}

} // namespace
} // namespace tx
