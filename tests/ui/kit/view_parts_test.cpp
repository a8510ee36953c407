/*
 * Checks the kit's small building blocks: heading and note labels that take their size from a
 * parent's font, the painted well, the width of the caption column and the named margins. The
 * label tests fix the parent's point size first, because the expected sizes are ratios of it. The
 * well is judged by its pixels: one helper works out the blended colour and the other compares it
 * within a tolerance.
 */
#include "ui/kit/row_parts.h"
#include "ui/kit/themed.h"
#include "ui/kit/view_parts.h"
#include "ui/kit/well.h"
#include "ui/theme/look.h"
#include "ui/theme/spacing.h"
#include "ui/theme/tfonts.h"

#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

namespace tx {

namespace {

// The colour `ink` at `alpha` laid over `ground`, as a painter blends it.
QColor blended(const QColor& ink, double alpha, const QColor& ground)
{
    // With alpha 0.6, an ink channel of 0 over a ground channel of 1 gives 0.6 * 0 + 0.4 * 1 =
    // 0.4.
    auto mix = [alpha](double i, double g) { return alpha * i + (1 - alpha) * g; };
    return QColor::fromRgbF(float(mix(ink.redF(), ground.redF())), float(mix(ink.greenF(), ground.greenF())),
        float(mix(ink.blueF(), ground.blueF())));
}

// Compares channel by channel on the 0 to 255 scale, so rounding in the painter's blend is
// forgiven: 128 against 131 passes, 128 against 132 does not. Alpha is not compared.
bool near(const QColor& a, const QColor& b, int within = 3)
{
    return std::abs(a.red() - b.red()) <= within && std::abs(a.green() - b.green()) <= within
        && std::abs(a.blue() - b.blue()) <= within;
}

} // namespace

TEST(ViewParts, AHeadingIsBoldPlainAndATenthLargerThanItsParent)
{
    QWidget parent;
    QFont base = parent.font();
    base.setPointSizeF(12);
    parent.setFont(base);
    // The label has two owners, its parent and this pointer. Declared after `parent`, the pointer
    // is destroyed first and the label leaves the parent's child list, so it is not deleted twice.
    std::unique_ptr<QLabel> heading(ViewParts::heading(QStringLiteral("<b>My</b> themes"), &parent));
    EXPECT_EQ(heading->parentWidget(), &parent);
    EXPECT_TRUE(heading->font().bold());
    EXPECT_DOUBLE_EQ(heading->font().pointSizeF(), 12 * 1.1);
    EXPECT_EQ(heading->textFormat(), Qt::PlainText) << "a theme's name is never markup";
    EXPECT_FALSE(heading->wordWrap());
}

TEST(ViewParts, ANoteWrapsSmallerInThePlaceholderColour)
{
    QWidget parent;
    QFont base = parent.font();
    base.setPointSizeF(10);
    parent.setFont(base);
    std::unique_ptr<QLabel> note(ViewParts::note(QStringLiteral("Changes apply straight away."), &parent));
    EXPECT_TRUE(note->wordWrap());
    EXPECT_FALSE(note->font().bold());
    EXPECT_DOUBLE_EQ(note->font().pointSizeF(), 10 * 0.85);
    EXPECT_EQ(note->foregroundRole(), QPalette::PlaceholderText);
}

TEST(KitWell, PaintsTheWellColourAtSixTenthsWithRoundedCornersAndFollowsTheLook)
{
    const QColor ground(255, 255, 255);
    for (const Look& look : {Look::studio(), Look::arctic()}) {
        SCOPED_TRACE(look.id.toStdString());
        QWidget host;
        // The host fills itself white, which gives the translucent well a known ground to blend
        // with.
        host.setAutoFillBackground(true);
        QPalette p = host.palette();
        p.setColor(QPalette::Window, ground);
        host.setPalette(p);
        auto* column = new QVBoxLayout(&host);
        // Without margins the well reaches the host's edges, so pixel (0, 0) is the well's own
        // corner.
        column->setContentsMargins(Margins::none);
        // Built in the studio look in both rounds, so in the arctic round the expected colour has
        // to arrive through applyLook.
        auto* well = new Well(Look::studio(), &host);
        column->addWidget(well);
        host.resize(80, 40);
        // A new look reaches the well as it reaches every kit widget.
        applyLook(&host, look, Look::builtIn());
        const QImage shot = host.grab().toImage();
        const QPoint middle(shot.width() / 2, shot.height() / 2);
        EXPECT_TRUE(near(shot.pixelColor(middle), blended(look.well, Well::opacity, ground)))
            << shot.pixelColor(middle).name().toStdString() << " for " << look.well.name().toStdString();
        EXPECT_TRUE(near(shot.pixelColor(0, 0), ground)) << "the corner is rounded off";
    }
}

TEST(CaptionColumn, IsTheInspectorsColumnUnlessACaptionNeedsMore)
{
    EXPECT_EQ(RowParts::captionWidthFor({}), RowParts::captionWidth);
    EXPECT_EQ(RowParts::captionWidthFor({QStringLiteral("Gap")}), RowParts::captionWidth);
    const QString longest = QStringLiteral("Shade behind words and a little more");
    const int width = RowParts::captionWidthFor({QStringLiteral("Size"), longest});
    // The width is a minimum that the longest caption stretches; the short "Size" beside it must
    // not pull it back.
    EXPECT_GT(width, RowParts::captionWidth);
    EXPECT_GE(width, QFontMetrics(TFonts::body(11)).horizontalAdvance(longest)) << "the caption is not cut";
}

TEST(NamedMargins, RunLeftTopRightBottom)
{
    EXPECT_EQ(Margins::even(7), QMargins(7, 7, 7, 7));
    EXPECT_EQ(Margins::sides(12, 6), QMargins(12, 6, 12, 6));
    EXPECT_EQ(Margins::glass, QMargins(12, 6, 12, 6));
    // The unequal edges would show a swapped order: 10 at both sides, 8 on top and none at the
    // bottom.
    EXPECT_EQ(Margins::toolbar, QMargins(10, 8, 10, 0));
    EXPECT_EQ(Margins::sidebar, QMargins(8, 8, 0, 8));
}

} // namespace tx
