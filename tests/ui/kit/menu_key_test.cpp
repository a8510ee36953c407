/*
 * Checks that a key with a menu sizes itself from its legend plus a fixed padding and repaints its
 * plate when the look changes, by rendering the widget and comparing single pixels.
 */
#include "kit_test_support.h"

#include "ui/kit/menu_key.h"

#include <QFontMetricsF>
#include <QMenu>

namespace tx::test {

namespace {

TEST(MenuKey, TheLegendIsPaddedOnAKeyPlateThatFollowsTheLook)
{
    Look look = Look::studio();
    // Top and bottom share one colour, so the pixel sampled at half height does not depend on a
    // gradient between them.
    look.keyTop = look.keyBottom = QColor(0x30, 0x60, 0x90);
    MenuKey key(QStringLiteral("TOOLS"), look);
    ASSERT_NE(key.menu(), nullptr);
    EXPECT_EQ(key.popupMode(), QToolButton::InstantPopup);
    const QFontMetricsF fm(key.font());
    EXPECT_EQ(key.sizeHint(), QSizeF(fm.horizontalAdvance("TOOLS") + 20, fm.height() + 8).toSize());
    key.resize(key.sizeHint());

    // The face just inside the left edge, clear of the legend; the corner outside the rounding.
    const auto face = [&key] { return grabImage(&key).pixelColor(3, key.height() / 2); };
    EXPECT_TRUE(sameColour(face(), look.keyTop));
    EXPECT_FALSE(sameColour(grabImage(&key).pixelColor(0, 0), look.keyTop, 8));
    Look other = look;
    other.keyTop = other.keyBottom = QColor(0x90, 0x30, 0x30);
    key.setLook(other);
    EXPECT_TRUE(sameColour(face(), other.keyTop));
}

} // namespace

} // namespace tx::test
