// A saved layout's frames as a damaged or hostile file holds them: a frame no window can take is
// read as no frame, so the window keeps or takes its default frame; the readable ones are kept.
#include "ui/window/workspace_layouts.h"

#include "platform/sys/defaults.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tx {
namespace {

TEST(HostileLayouts, FramesNoWindowCanTakeAreLeftOut)
{
    Defaults defaults;
    defaults.setValue(WorkspaceLayouts::workspacesKey,
        nlohmann::json {
            {"W",
                {{"undocked", "browser,viewer,inspector"}, {"main", "{{nan, inf}, {1e308, -1e308}}"},
                    {"browser", "{{1e308, 0}, {380, 560}}"}, {"viewer", "{{100, 120}, {960, 620}}"},
                    {"inspector", "{{10, 10}, {0, 600}}"}}},
        });
    const WorkspaceLayouts layouts(defaults);
    const std::optional<SavedLayout> w = layouts.layout(QStringLiteral("W"));
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->main.has_value());
    EXPECT_FALSE(w->frames.contains(Module::browser));
    EXPECT_FALSE(w->frames.contains(Module::inspector));
    ASSERT_TRUE(w->frames.contains(Module::viewer));
    EXPECT_EQ(w->frames.value(Module::viewer), QRectF(100, 120, 960, 620));
    EXPECT_EQ(w->undocked.size(), 3) << "the rest of the record is read as before";
}

} // namespace
} // namespace tx
