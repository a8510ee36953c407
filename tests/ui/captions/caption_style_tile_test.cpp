/*
 * Checks how a caption style becomes the short sample on its tile, and how a tile shows that it is
 * chosen. The first test is a table: each case takes the same base look, changes at most one thing
 * and checks the computed sample, with no widget involved. The second paints a real tile in both
 * states and compares one pixel of its frame.
 */
#include "ui/captions/caption_style_tile.h"

#include <QImage>
#include <gtest/gtest.h>

namespace tx {
namespace {

// The base for every case. It leaves weight, shadow, outline, height and background at their
// defaults, which the plain case relies on, and suggests karaoke so that the second word takes the
// highlight colour.
Captions::Style look()
{
    Captions::Style s;
    s.id = QStringLiteral("t");
    s.name = QStringLiteral("Test");
    s.font = QStringLiteral("DejaVu Sans");
    s.color = {1, 1, 1, 1};
    s.highlight = {1, 0.8, 0, 1};
    s.suggested = Captions::Mode::karaoke;
    return s;
}

TEST(CaptionStyleTile, TheSampleFollowsTheLook)
{
    struct Case {
        const char* what;
        std::function<void(Captions::Style&)> change;
        std::function<void(const CaptionStyleTile::Sample&)> check;
    };
    // Thresholds are held from both sides: weight 0.65 is not bold but 0.66 is, and y -0.1 is not
    // at the bottom but -0.2 is.
    const std::vector<Case> cases {
        {"plain", [](Captions::Style&) {},
            [](const CaptionStyleTile::Sample& s) {
                EXPECT_EQ(s.first, QStringLiteral("The"));
                EXPECT_EQ(s.second, QStringLiteral("word"));
                EXPECT_EQ(s.secondColor, QColor::fromRgbF(1, 0.8f, 0, 1));
                EXPECT_EQ(s.shadow.alpha(), 0);
                EXPECT_FALSE(s.box);
                EXPECT_FALSE(s.bold);
                EXPECT_FALSE(s.atBottom);
            }},
        {"upper case", [](Captions::Style& s) { s.uppercase = true; },
            [](const CaptionStyleTile::Sample& s) {
                EXPECT_EQ(s.first + u' ' + s.second, QStringLiteral("THE WORD"));
            }},
        {"lines", [](Captions::Style& s) { s.suggested = Captions::Mode::lines; },
            [](const CaptionStyleTile::Sample& s) { EXPECT_EQ(s.secondColor, s.firstColor); }},
        {"weight 0.65", [](Captions::Style& s) { s.weight = 0.65; },
            [](const CaptionStyleTile::Sample& s) { EXPECT_FALSE(s.bold); }},
        {"weight 0.66", [](Captions::Style& s) { s.weight = 0.66; },
            [](const CaptionStyleTile::Sample& s) { EXPECT_TRUE(s.bold); }},
        {"shadow", [](Captions::Style& s) { s.shadow = 1; },
            [](const CaptionStyleTile::Sample& s) {
                EXPECT_EQ(s.shadow, QColor::fromRgbF(0, 0, 0, 0.9f));
                EXPECT_EQ(s.shadowRadius, 2.0);
            }},
        {"outline", [](Captions::Style& s) { s.outline = 1; },
            [](const CaptionStyleTile::Sample& s) { EXPECT_EQ(s.shadowRadius, 0.8); }},
        {"y -0.1", [](Captions::Style& s) { s.y = -0.1; },
            [](const CaptionStyleTile::Sample& s) { EXPECT_FALSE(s.atBottom); }},
        {"y -0.2", [](Captions::Style& s) { s.y = -0.2; },
            [](const CaptionStyleTile::Sample& s) { EXPECT_TRUE(s.atBottom); }},
        {"box",
            [](Captions::Style& s) {
                s.background = RGBA {0, 0, 0, 0.5};
            },
            [](const CaptionStyleTile::Sample& s) { EXPECT_EQ(s.box, QColor::fromRgbF(0, 0, 0, 0.5f)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh look for each case, so one case's change can't leak into the next.
        Captions::Style s = look();
        c.change(s);
        c.check(CaptionStyleTile::sample(s));
    }
}

TEST(CaptionStyleTile, OnlyTheChosenTileHasTheAccentFrame)
{
    const Look theme = Look::studio();
    CaptionStyleTile tile(look(), theme);
    tile.resize(tile.sizeHint());
    // Reads the middle of the top edge, one pixel down, where the frame runs straight and no
    // corner gets in the way. The image is filled first because a new QImage holds undefined
    // pixels.
    auto edge = [&](bool selected) {
        tile.setSelected(selected);
        QImage image(tile.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        tile.render(&image);
        return image.pixelColor(tile.width() / 2, 1);
    };
    const QColor chosen = edge(true);
    const QColor other = edge(false);
    // Saturation runs from 0 to 255, so the chosen frame must be clearly more colourful; the hue
    // check below then ties that colour to the theme's accent, within 20 degrees.
    EXPECT_GT(chosen.saturation(), other.saturation() + 60); // accent against grey
    EXPECT_LT(std::abs(chosen.hue() - theme.accent.hue()), 20);
}

} // namespace
} // namespace tx
