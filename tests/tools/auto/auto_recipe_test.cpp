#include "tools/auto/auto_recipe.h"

#include "effects/transitions.h"
#include "presets/library.h"

#include <QSet>
#include <gtest/gtest.h>

namespace tx {
namespace {

bool isLook(const QString& name)
{
    return std::any_of(Library::presets().begin(), Library::presets().end(),
        [&name](const Preset& p) { return p.name == name; });
}

bool isTransition(const QString& name)
{
    const std::string wanted = name.toStdString();
    return std::any_of(Transitions::presets().begin(), Transitions::presets().end(),
        [&wanted](const TransitionPreset& p) { return p.name == wanted; });
}

// What the Auto Edit relies on, for every recipe of the catalogue: a look or transition it names
// but cannot find would silently leave the edit plain.
TEST(AutoRecipes, EveryRecipeNamesKnownLooksAndTransitionsAndUsableValues)
{
    QSet<QString> ids;
    for (const AutoRecipe& r : AutoRecipes::pro()) {
        SCOPED_TRACE(r.id.toStdString());
        EXPECT_FALSE(r.id.isEmpty() || r.name.isEmpty() || r.icon.isEmpty() || r.blurb.isEmpty());
        EXPECT_FALSE(ids.contains(r.id));
        ids.insert(r.id);
        if (r.look) {
            EXPECT_TRUE(isLook(*r.look)) << r.look->toStdString();
        }
        for (const QString& t : r.transitions)
            EXPECT_TRUE(isTransition(t)) << t.toStdString();
        // A chance without transitions, or transitions never drawn, is a recipe half made.
        EXPECT_EQ(r.transitions.isEmpty(), r.transitionChance == 0);
        EXPECT_GE(r.transitionChance, 0);
        EXPECT_LE(r.transitionChance, 1);
        EXPECT_GT(r.transitionLength, 0);
        EXPECT_FALSE(r.beatsPerCut.isEmpty());
        for (int beats : r.beatsPerCut)
            EXPECT_GE(beats, 1);
        EXPECT_GT(r.seconds.lower, 0);
        EXPECT_LE(r.seconds.lower, r.seconds.upper);
        EXPECT_GT(r.musicLevel, 0);
        EXPECT_LE(r.musicLevel, 1);
        EXPECT_GT(r.target.value_or(1), 0);
        for (const std::optional<QString>& title : {r.openTitle, r.closeTitle})
            EXPECT_FALSE(title.value_or(QStringLiteral("T")).trimmed().isEmpty());
    }
}

} // namespace
} // namespace tx
