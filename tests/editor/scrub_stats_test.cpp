/*
 * Checks that scrub figures gather only once a gesture has begun, and that they print as one line
 * with seconds turned into rounded milliseconds.
 */
#include "editor/scrub_stats.h"

#include <gtest/gtest.h>

namespace tx {

TEST(ScrubStats, CountsLandingsOnlyDuringAGesture)
{
    ScrubStats idle;
    idle.landed(0.2, true);
    EXPECT_EQ(idle.landedCount, 0);

    ScrubStats s;
    s.began = 10.0;
    s.landed(0.010, false);
    s.landed(0.030, true);
    EXPECT_EQ(s.landedCount, 2);
    EXPECT_DOUBLE_EQ(s.totalLag, 0.040);
    EXPECT_DOUBLE_EQ(s.worstLag, 0.030);
}

TEST(ScrubStats, LineFormatsTheGestureInTheCLocale)
{
    ScrubStats s;
    s.began = 100.0;
    s.released = 102.24;
    s.requests = 14;
    s.landedCount = 4;
    s.totalLag = 0.1;
    s.worstLag = 0.0456;
    s.settle = 0.0304;
    // The average is 0.1 s over 4 landings, 25 ms; 45.6 ms rounds to 46, 30.4 to 30, and the drag
    // of 2.24 s to 2.2.
    EXPECT_EQ(s.line().toStdString(),
        std::string("requests 14 \u00b7 pictures 4 \u00b7 avg 25 ms \u00b7 worst 46 ms "
                    "\u00b7 settle 30 ms \u00b7 drag 2.2 s"));
    // With no landings the average prints as 0 instead of dividing by zero.
    ScrubStats none;
    none.began = 1.0;
    none.released = 1.0;
    none.requests = 2;
    EXPECT_EQ(none.line().toStdString(),
        std::string("requests 2 \u00b7 pictures 0 \u00b7 avg 0 ms \u00b7 worst 0 ms "
                    "\u00b7 settle 0 ms \u00b7 drag 0.0 s"));
}

} // namespace tx
