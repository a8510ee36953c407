// An ink held to a contrast on its ground: kept where it reads, else moved toward black or white
// only as far as it takes.
#include "ui/kit/look_palette.h"
#include "ui/theme/look.h"

#include <gtest/gtest.h>

namespace tx {

namespace {

TEST(LegibleOn, AnInkIsMovedOnlyAsFarAsItTakesToRead)
{
    const struct {
        const char* name;
        QColor ink;
        QColor ground;
        bool kept;
    } cases[] = {
        {"grey on a light grey: darkened", QColor(0x56, 0x62, 0x73), QColor(141, 145, 150), false},
        {"grey on near black: lightened", QColor(0x40, 0x40, 0x40), QColor(0x18, 0x18, 0x18), false},
        {"white on black: kept", QColor(255, 255, 255), QColor(0, 0, 0), true},
        {"teal on the same grey: darkened", QColor(0x00, 0xA3, 0xA3), QColor(141, 145, 150), false},
        {"ink lighter than a mid ground, passing it on the way to black", QColor(150, 152, 155),
            QColor(141, 145, 150), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QColor seen = legibleOn(c.ink, c.ground);
        EXPECT_GE(contrastRatio(seen, c.ground), 4.5);
        if (c.kept) {
            EXPECT_EQ(seen, c.ink.toRgb());
        } else {
            // No further than it takes: a little less of the far end no longer reads.
            EXPECT_LT(contrastRatio(seen, c.ground), 4.6);
        }
    }
    EXPECT_EQ(legibleOn(Look::studio().text, Look::studio().well), Look::studio().text.toRgb());
}

TEST(LegibleOn, OverLaysAColourAtItsAlpha)
{
    EXPECT_EQ(over(QColor(0, 0, 0, 0), QColor(10, 20, 30)), QColor(10, 20, 30));
    EXPECT_EQ(over(QColor(200, 100, 0), QColor(10, 20, 30)), QColor(200, 100, 0));
    const QColor half = over(QColor::fromRgbF(1, 1, 1, 0.5), QColor(0, 0, 0));
    EXPECT_NEAR(half.redF(), 0.5, 0.01);
}

} // namespace

} // namespace tx
