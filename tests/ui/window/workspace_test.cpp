/*
 * Checks the window layout settings and the favorites and recents lists by calling them and then
 * reading back what landed in a Defaults store. Workspace wraps such a store, so its tests compare
 * the object's answers with the raw keys. The Favorites functions are handed the store and a
 * Notifications hub on each call, and a shared fixture counts the posts they make. Each test gets
 * its own Defaults and relies on it starting without stored values.
 */
#include "ui/window/workspace.h"

#include "platform/sys/defaults.h"
#include "ui/window/favorites.h"
#include "ui/window/module.h"
#include "ui/window/notifications.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tx {
namespace {

TEST(Module, RawValuesAreExact)
{
    EXPECT_EQ(Modules::fromRawValue(QStringLiteral("viewer")), Module::viewer);
    // Raw value matching is case-sensitive, and an unknown spelling gives nullopt, not a fallback
    // module.
    EXPECT_EQ(Modules::fromRawValue(QStringLiteral("Viewer")), std::nullopt);
    QStringList titles;
    for (Module m : Modules::allCases())
        titles.append(Modules::title(m));
    EXPECT_EQ(titles, (QStringList {"Media & Effects", "Viewer", "Adjustments", "Timeline"}));
}

TEST(Workspace, FreshDefaults)
{
    Defaults defaults;
    Workspace ws(defaults);
    EXPECT_FALSE(ws.inspectorHidden());
    EXPECT_EQ(ws.startupWorkspace(), std::nullopt);
    EXPECT_TRUE(ws.workspaceNames().isEmpty());
    EXPECT_TRUE(ws.undocked().isEmpty());
    EXPECT_FALSE(ws.isStudio());
}

TEST(Workspace, SavedLayoutNamesSortByCharacterCode)
{
    // The layout names are the keys of one JSON object. Uppercase sorts before lowercase, as 'A'
    // is 65 and 'a' is 97, so "Alpha" precedes "alpha".
    Defaults defaults;
    defaults.setValue(Workspace::workspacesKey,
        nlohmann::json {{"beta", nlohmann::json::object()}, {"Alpha", nlohmann::json::object()},
            {"alpha", nlohmann::json::object()}});
    Workspace ws(defaults);
    EXPECT_EQ(ws.workspaceNames(), (QStringList {"Alpha", "alpha", "beta"}));
}

TEST(Workspace, StoresItsSettings)
{
    Defaults defaults;
    Workspace ws(defaults);
    ws.setInspectorHidden(true);
    EXPECT_EQ(defaults.boolValue(Workspace::inspectorHiddenKey), true);
    ws.setStartupWorkspace(QStringLiteral("Color"));
    EXPECT_EQ(defaults.string(Workspace::startupKey), QStringLiteral("Color"));
    // Passing nullopt must remove the key, not store an empty string.
    ws.setStartupWorkspace(std::nullopt);
    EXPECT_FALSE(defaults.contains(Workspace::startupKey));

    // Three undocked modules are not enough for studio mode; adding the timeline tips it over.
    ws.setUndocked({Module::browser, Module::viewer, Module::inspector});
    EXPECT_FALSE(ws.isStudio());
    ws.setUndocked({Module::browser, Module::viewer, Module::inspector, Module::timeline});
    EXPECT_TRUE(ws.isStudio());
    ws.appWillTerminate();
    EXPECT_TRUE(ws.terminating());
    EXPECT_EQ(defaults.stringList(Workspace::undockedKey),
        (QStringList {"browser", "viewer", "inspector", "timeline"}));
    // Docking after appWillTerminate still reaches the store, and the remaining modules keep their
    // order.
    ws.dock(Module::viewer);
    EXPECT_EQ(
        defaults.stringList(Workspace::undockedKey), (QStringList {"browser", "inspector", "timeline"}));
}

class FavoritesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // With no receiver object the lambda runs directly inside the emit, so posts is current as
        // soon as a call returns, without an event loop.
        QObject::connect(&hub, &Notifications::posted, [this](const QString& name) {
            if (name == Notifications::txFavorites)
                ++posts;
        });
    }
    Defaults defaults;
    Notifications hub;
    int posts = 0;
};

TEST_F(FavoritesTest, ToggleAddsAtTheFrontAndRemovesInPlace)
{
    Favorites::toggle(defaults, hub, "a");
    Favorites::toggle(defaults, hub, "b");
    Favorites::toggle(defaults, hub, "c");
    EXPECT_EQ(Favorites::favorites(defaults), (QStringList {"c", "b", "a"}));
    Favorites::toggle(defaults, hub, "b");
    EXPECT_EQ(Favorites::favorites(defaults), (QStringList {"c", "a"}));
    EXPECT_TRUE(Favorites::isFavorite(defaults, "a"));
    EXPECT_FALSE(Favorites::isFavorite(defaults, "b"));
    // One post per toggle, three additions and one removal.
    EXPECT_EQ(posts, 4);
}

TEST_F(FavoritesTest, RecentKeepsTwelveNewestOnce)
{
    Favorites::noteRecent(defaults, hub, "A");
    Favorites::noteRecent(defaults, hub, "B");
    Favorites::noteRecent(defaults, hub, "A");
    EXPECT_EQ(Favorites::recent(defaults), (QStringList {"A", "B"}));
    Favorites::noteRecent(defaults, hub, "A");
    EXPECT_EQ(posts, 4) << "also when nothing moved";
    // Thirteen new ids, 0 to 12, overflow the limit of twelve, pushing out "B", "A" and then "0".
    for (int i = 0; i < 13; ++i)
        Favorites::noteRecent(defaults, hub, QString::number(i));
    const QStringList recent = Favorites::recent(defaults);
    // Must be an ASSERT, since front() and back() are invalid on an empty list.
    ASSERT_EQ(recent.size(), 12);
    EXPECT_EQ(recent.front(), "12");
    EXPECT_EQ(recent.back(), "1");
}

TEST_F(FavoritesTest, AValueOfAnotherTypeReadsEmptyAndIsReplaced)
{
    // Covers two mismatches: a number where a list belongs, and a list whose elements are not
    // strings.
    defaults.setNumber(Favorites::recentKey, 3);
    defaults.setValue(Favorites::favoritesKey, nlohmann::json::array({1, 2}));
    EXPECT_TRUE(Favorites::recent(defaults).isEmpty());
    EXPECT_TRUE(Favorites::favorites(defaults).isEmpty());
    Favorites::noteRecent(defaults, hub, "x");
    Favorites::toggle(defaults, hub, "y");
    EXPECT_EQ(Favorites::recent(defaults), QStringList {"x"});
    EXPECT_EQ(Favorites::favorites(defaults), QStringList {"y"});
}

} // namespace
} // namespace tx
