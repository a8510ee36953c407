/*
 * Pins down the cover catalogues and what a template writes onto a design. Size, style and
 * placement lookups are compared with fixed values, then templates are applied to fresh,
 * part-filled and deliberately odd CoverDesign objects and the results compared. The
 * catalogue-wide tests loop over CoverTemplates::all(), so a new template falls under the same
 * range and naming rules without a change here.
 */
#include "tools/cover/cover_design.h"

#include <gtest/gtest.h>
#include <set>

namespace tx {
namespace {

TEST(CoverSizes, LookupIsExactAndFallsBackToTheFirstSize)
{
    struct Case {
        const char* id;
        int width;
        int height;
    };
    // The empty and the unknown id expect the same 1280 by 720 as YT, which is how the fallback
    // shows; a lookup has no way to report a miss.
    for (const Case& c : {Case {"", 1280, 720}, Case {"YT", 1280, 720}, Case {"x", 1600, 900},
             Case {"tall", 1080, 1920}, Case {"nope", 1280, 720}}) {
        const CoverSize& s = CoverSizes::byID(QString::fromLatin1(c.id));
        EXPECT_EQ(s.width, c.width) << c.id;
        EXPECT_EQ(s.height, c.height) << c.id;
    }
}

TEST(CoverSizes, OnlyTheShortsSizeIsTall)
{
    QStringList tall;
    for (const CoverSize& s : CoverSizes::all())
        if (s.isTall())
            tall << s.id;
    EXPECT_EQ(tall, QStringList {QStringLiteral("tall")});
    // The export test that saves twice expects 12 files, twice this count, so a new size changes
    // both numbers.
    EXPECT_EQ(CoverSizes::all().size(), 6);
    EXPECT_EQ(CoverSizes::byID(QStringLiteral("fb")).name, QStringLiteral("Facebook (1200 \u00D7 630)"));
    // The file part has a plain x where the shown name has U+00D7, and export builds names such as
    // "Trip - Facebook 1200x630.png" from it.
    EXPECT_EQ(CoverSizes::byID(QStringLiteral("fb")).file, QStringLiteral("Facebook 1200x630"));
}

TEST(CoverStyles, RawValuesRoundTripAndRejectOtherText)
{
    for (CoverTitleStyle s : CoverTitleStyles::allCases)
        EXPECT_EQ(CoverTitleStyles::fromRawValue(CoverTitleStyles::rawValue(s)), s);
    EXPECT_FALSE(CoverTitleStyles::fromRawValue(QStringLiteral("Bold")));
    EXPECT_EQ(CoverPlacements::fromRawValue(QStringLiteral("Middle")), CoverPlacement::middle);
    EXPECT_FALSE(CoverPlacements::fromRawValue(QStringLiteral("middle")));
}

// Gives a reference into the catalogue, and the first template when nothing matches, so ids must
// be spelled as the catalogue has them.
const CoverTemplate& byID(const char* id)
{
    for (const CoverTemplate& t : CoverTemplates::all())
        if (t.id == QLatin1String(id))
            return t;
    return CoverTemplates::all().front();
}

TEST(CoverTemplates, ReleaseFillsAnEmptySubtitleAndBoldKeepsItButDropsTheFrame)
{
    CoverDesign d;
    byID("release").apply(d);
    EXPECT_EQ(d.subtitle, QStringLiteral("NEW SINGLE \u00B7 OUT NOW"));
    EXPECT_DOUBLE_EQ(d.frame, 0.012);
    // Applied on top of release, not on a fresh design: the subtitle is no longer empty, so it
    // must survive, and the frame goes by its width becoming 0 while its colour stays.
    byID("bold").apply(d);
    EXPECT_EQ(d.subtitle, QStringLiteral("NEW SINGLE \u00B7 OUT NOW"));
    EXPECT_EQ(d.frameColor, (RGBA {1, 1, 1, 0.9}));
    EXPECT_DOUBLE_EQ(d.frame, 0);

    CoverDesign typed;
    typed.subtitle = QStringLiteral("  ");
    byID("release").apply(typed);
    EXPECT_EQ(typed.subtitle, QStringLiteral("  ")) << "blanks are characters";
}

TEST(CoverTemplates, KeepTheTitleAndTheSticker)
{
    for (const CoverTemplate& t : CoverTemplates::all()) {
        CoverDesign d;
        d.title = QStringLiteral("Trip");
        d.sticker = QUrl::fromLocalFile(QStringLiteral("/tmp/logo.png"));
        d.stickerCorner = LogoCorner::bottomLeft;
        d.stickerSize = 0.3;
        t.apply(d);
        EXPECT_EQ(d.title, QStringLiteral("Trip")) << t.id.toStdString();
        EXPECT_EQ(d.sticker, QUrl::fromLocalFile(QStringLiteral("/tmp/logo.png")));
        EXPECT_EQ(d.stickerCorner, LogoCorner::bottomLeft);
        EXPECT_DOUBLE_EQ(d.stickerSize, 0.3);
    }
    CoverDesign a;
    CoverDesign b;
    b.stickerSize = 0.21;
    EXPECT_NE(a, b);
}

bool inUnit(double v)
{
    return v >= 0 && v <= 1;
}

bool inUnit(const RGBA& c)
{
    return inUnit(c.r) && inUnit(c.g) && inUnit(c.b) && inUnit(c.a);
}

TEST(CoverTemplates, AreNamedOnceAndStayInRange)
{
    std::set<QString> ids;
    std::set<CoverTitleStyle> styles;
    for (const CoverTemplate& t : CoverTemplates::all()) {
        SCOPED_TRACE(t.id.toStdString());
        EXPECT_TRUE(ids.insert(t.id).second);
        EXPECT_FALSE(t.id.isEmpty() || t.name.isEmpty() || t.icon.isEmpty() || t.blurb.isEmpty());
        styles.insert(t.style);
        // fromRawValue gives an empty optional for unknown text, which equals no style, so an id
        // that is not a style's raw value fails here too.
        EXPECT_EQ(CoverTitleStyles::fromRawValue(t.id), t.style) << "each template shows off its own style";
        EXPECT_TRUE(t.textSize >= 0.4 && t.textSize <= 1.6) << "the size the renderer clamps to";
        EXPECT_TRUE(inUnit(t.darken) && inUnit(t.shade) && inUnit(t.vignette) && inUnit(t.pop));
        EXPECT_TRUE(t.frame >= 0 && t.frame < 0.05);
        EXPECT_TRUE(inUnit(t.titleColor) && inUnit(t.accent) && inUnit(t.frameColor.value_or(RGBA {})));
        EXPECT_EQ(t.titleColor.a, 1) << "titles are opaque";
        EXPECT_TRUE(t.frame == 0 || t.frameColor) << "a drawn frame names its colour";
    }
    EXPECT_EQ(ids.size(), size_t(CoverTemplates::all().size()));
    // Equal counts mean that each style is shown by at least one template.
    EXPECT_EQ(styles.size(), size_t(CoverTitleStyles::allCases.size()));
}

TEST(CoverTemplates, GiveTheSameLookWhateverCameBefore)
{
    CoverDesign odd;
    odd.style = CoverTitleStyle::gaming;
    odd.placement = CoverPlacement::top;
    odd.textSize = 0.5;
    odd.titleColor = odd.accent = {0.2, 0.3, 0.4, 0.5};
    odd.uppercase = false;
    odd.darken = odd.shade = odd.vignette = odd.pop = 0.9;
    odd.frame = 0.03;
    for (const CoverTemplate& t : CoverTemplates::all()) {
        CoverDesign a;
        CoverDesign b = odd;
        t.apply(a);
        t.apply(b);
        // A template without a frame may name no frame colour, so this one field may depend on
        // what came before and is levelled first.
        b.frameColor = a.frameColor;
        EXPECT_EQ(a, b) << t.id.toStdString();
        CoverDesign twice = a;
        t.apply(twice);
        EXPECT_EQ(twice, a) << t.id.toStdString();
    }
}

} // namespace
} // namespace tx
