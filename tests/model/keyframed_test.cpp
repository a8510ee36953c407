/*
 * Checks a value that is constant or animated by a list of keys: evaluating it at a time, setting,
 * finding and removing keys, shifting them and comparing. withKeys fills the key list directly
 * instead of through setKey, so a test can start from keys that are out of order or very close
 * together. Times are in seconds.
 */
#include "model/keyframed.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tx {
namespace {

using Key = Keyframed::Key;

Keyframed withKeys(double base, QList<Key> keys)
{
    Keyframed k(base);
    k.keys = std::move(keys);
    return k;
}

struct AtCase {
    const char* what;
    Keyframed value;
    double t;
    double expected;
};

TEST(Keyframed, EvaluatesByTheKeys)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The flag of the key that starts a segment picks the curve. At 0.25 linear gives 2.5, while
    // smoothstep gives 10 * 0.25 * 0.25 * (3 - 2 * 0.25) = 1.5625.
    const AtCase cases[] = {
        {"no keys gives the base value", Keyframed(9), 3, 9},
        {"no keys gives the base value at NaN", Keyframed(9), nan, 9},
        {"one key before it", withKeys(9, {{2, 5}}), 0, 5},
        {"one key on it", withKeys(9, {{2, 5}}), 2, 5},
        {"one key after it", withKeys(9, {{2, 5}}), 10, 5},
        {"one key at NaN gives the base value", withKeys(9, {{2, 5}}), nan, 9},
        {"linear segment", withKeys(0, {{0, 0, false}, {1, 10}}), 0.25, 2.5},
        {"smoothstep segment", withKeys(0, {{0, 0, true}, {1, 10}}), 0.25, 1.5625},
        {"second key's flag has no effect", withKeys(0, {{0, 0, false}, {1, 10, false}}), 0.25, 2.5},
        {"out of order keys evaluate sorted", withKeys(0, {{1, 10}, {0, 0, false}}), 0.25, 2.5},
        {"before the first key", withKeys(0, {{1, 4}, {2, 8}}), -5, 4},
        {"after the last key", withKeys(0, {{1, 4}, {2, 8}}), 5, 8},
    };
    for (const AtCase& c : cases)
        EXPECT_DOUBLE_EQ(c.value.at(c.t), c.expected) << c.what;
}

TEST(Keyframed, ShortSegmentIsTakenAsOneTenthOfAMillisecond)
{
    // The keys are 0.00005 s apart, but the length is taken as 0.0001 s, so the result is 0.00002
    // / 0.0001 = 0.2 and not 0.4.
    const Keyframed k = withKeys(0, {{1.0, 0, false}, {1.00005, 1}});
    EXPECT_NEAR(k.at(1.00002), 0.2, 1e-6);
}

TEST(Keyframed, NaNTimeWithKeysGivesTheBaseValue)
{
    const Keyframed k = withKeys(7, {{0, 1}, {1, 2}});
    EXPECT_EQ(k.at(std::numeric_limits<double>::quiet_NaN()), 7);
}

TEST(Keyframed, SetKeyReplacesWithinTwentyMillisecondsElseAdds)
{
    Keyframed k = withKeys(3, {{1.0, 1, false}});
    // 15 ms from the key at 1.0, so just its value changes and its time and flag stay. The later
    // call at 1.03 is 30 ms away and adds a key with the flag set.
    k.setKey(1.015, 7);
    ASSERT_EQ(k.keys.size(), 1);
    EXPECT_EQ(k.keys[0], (Key {1.0, 7, false}));

    k.setKey(1.03, 7);
    ASSERT_EQ(k.keys.size(), 2);
    EXPECT_EQ(k.keys[1], (Key {1.03, 7, true}));

    k.setKey(0.5, 2); // lands first after sorting
    EXPECT_EQ(k.keys[0].t, 0.5);
    EXPECT_EQ(k.value, 3);
}

TEST(Keyframed, RemoveAndHasKeyUseAStrictFiftyMillisecondWindow)
{
    Keyframed k = withKeys(0, {{0.96, 1}, {1.0, 2}, {1.04, 3}, {1.06, 4}});
    // Removes each key inside the window, not just the nearest: 0.96 and 1.04 are 40 ms away and
    // go too, while 1.06 is 60 ms away and stays.
    k.removeKey(1.0);
    ASSERT_EQ(k.keys.size(), 1);
    EXPECT_EQ(k.keys[0].t, 1.06);

    EXPECT_TRUE(withKeys(0, {{1.049, 1}}).hasKey(1.0));
    EXPECT_FALSE(withKeys(0, {{1.06, 1}}).hasKey(1.0));
}

TEST(Keyframed, ShiftedMovesKeysOnly)
{
    const Keyframed k = withKeys(4, {{0.5, 1, false}});
    const Keyframed s = k.shifted(-1);
    EXPECT_EQ(s.value, 4);
    ASSERT_EQ(s.keys.size(), 1);
    EXPECT_EQ(s.keys[0], (Key {-0.5, 1, false}));
    EXPECT_EQ(k.keys[0].t, 0.5); // the original is untouched
}

TEST(Keyframed, EqualityIsExact)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The comparison follows plain doubles: both zeros are equal, NaN differs even from itself,
    // and neighbouring doubles differ because there is no tolerance.
    EXPECT_EQ(Keyframed(0.0), Keyframed(-0.0));
    EXPECT_NE(Keyframed(nan), Keyframed(nan));
    EXPECT_NE(Keyframed(1), Keyframed(std::nextafter(1.0, 2.0)));
    EXPECT_NE(withKeys(0, {{0, 1, true}}), withKeys(0, {{0, 1, false}}));
}

} // namespace
} // namespace tx
