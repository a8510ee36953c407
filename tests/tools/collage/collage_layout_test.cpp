/*
 * Pins down the catalogue of layouts and the stored form of the style. CollageLayouts::all holds
 * the fixed list, and resolved looks a layout up by id and puts the small box of "pip" into the
 * requested corner. A CollageStyle is kept as one JSON text under a single key: setSaved writes
 * it, and saved gives back either the whole style or the whole default. Field order and number
 * format are part of what is checked, so a change to the encoder shows up here.
 */
#include "platform/sys/defaults.h"
#include "tools/collage/collage_layout.h"
#include "tools/collage/collage_style.h"

#include <gtest/gtest.h>
#include <limits>

namespace tx {

namespace {

const double third = 0.3333333333333333;
const double twoThirds = 0.6666666666666666;
// What 1 - 0.32 - 0.04 comes to in doubles, just below 0.64: the start of a box 0.32 long that
// ends 0.04 before the far side. The literal 0.64 is a different double and would not compare
// equal.
const double far = 0.6399999999999999;

TEST(CollageLayouts, TenInGalleryOrderWithTheirNamesAndCells)
{
    const QList<CollageLayout>& all = CollageLayouts::all();
    QStringList ids;
    for (const CollageLayout& l : all)
        ids << l.id;
    // The order counts beyond the gallery, since the checks below pick layouts by index: 6 is
    // "grid4" and 8 is "pip".
    EXPECT_EQ(ids,
        QStringList(
            {"side2", "stack2", "cols3", "rows3", "big2", "bigtop", "grid4", "grid6", "pip", "diag2"}));
    EXPECT_EQ(all[6].name, QStringLiteral("2 \u00D7 2 grid"));
    EXPECT_EQ(all[7].name, QStringLiteral("3 \u00D7 2 grid"));
    EXPECT_EQ(all[3].name, QStringLiteral("Three rows (for 9:16)"));
    EXPECT_EQ(all[1].blurb, QStringLiteral("Two pictures, one above the other. Great for 9:16."));

    // Exact doubles: 1/3 and 2/3 are the nearest floats.
    EXPECT_EQ(all[2].cells[1], (CollageCell {third, 0, third, 1, std::nullopt, false}));
    // A cell reads x, y, width, height, edge, fullBleed, so this one is the lower box of the
    // right-hand third.
    EXPECT_EQ(all[4].cells[2], (CollageCell {twoThirds, 0.5, third, 0.5, std::nullopt, false}));
    EXPECT_EQ(all[5].cells[0], (CollageCell {0, 0, 1, 0.6, std::nullopt, false}));
    EXPECT_EQ(all[7].cells.size(), 6);
    EXPECT_EQ(all[8].cells[0], (CollageCell {0, 0, 1, 1, std::nullopt, true}));
    EXPECT_EQ(all[8].cells[1], (CollageCell {far, 0.04, 0.32, 0.32, std::nullopt, false}));
    EXPECT_TRUE(all[8].isPiP);
    // Both cells of the diagonal share one line but run along it in opposite directions. The
    // direction tells which side of the line a cell keeps.
    EXPECT_EQ(all[9].cells[0].edge, (QList<double> {0.4, 0, 0.6, 1}));
    EXPECT_EQ(all[9].cells[1].edge, (QList<double> {0.6, 1, 0.4, 0}));
    for (const CollageLayout& l : all)
        EXPECT_EQ(l.isPiP, l.id == u"pip") << l.id.toStdString();
}

TEST(CollageLayouts, ResolvingMovesOnlyThePictureInPictureBox)
{
    // A start of 0.04 hugs the left or top side and far hugs the right or bottom one, with y
    // counted from the top.
    const struct {
        LogoCorner corner;
        double x, y;
    } cases[] = {
        {LogoCorner::topLeft, 0.04, 0.04},
        {LogoCorner::topRight, far, 0.04},
        {LogoCorner::bottomLeft, 0.04, far},
        {LogoCorner::bottomRight, far, far},
    };
    for (const auto& c : cases) {
        // The catalogue is returned by reference and shared, so resolved has to move the box in a
        // copy; the check after the loop depends on that.
        const CollageLayout pip = CollageLayouts::resolved(QStringLiteral("pip"), c.corner);
        EXPECT_EQ(pip.cells[1], (CollageCell {c.x, c.y, 0.32, 0.32, std::nullopt, false}));
        EXPECT_TRUE(pip.cells[0].fullBleed);
        EXPECT_EQ(CollageLayouts::resolved(QStringLiteral("grid4"), c.corner), CollageLayouts::all()[6]);
    }
    // The catalogue keeps its corner.
    EXPECT_EQ(CollageLayouts::all()[8].cells[1].x, far);
    // An unknown id gives the first layout instead of failing.
    EXPECT_EQ(
        CollageLayouts::resolved(QStringLiteral("nope"), LogoCorner::topLeft).id, QStringLiteral("side2"));
}

TEST(CollageStyleMemory, RoundTripsInFieldOrder)
{
    Defaults defaults;
    // With nothing stored yet, reading gives the default style.
    EXPECT_EQ(CollageStyle::saved(defaults), CollageStyle());
    CollageStyle s;
    // All eight fields differ from their defaults, so a field lost on the way would read back as
    // its default and fail the comparison.
    s.gap = 30.5;
    s.border = 3;
    s.borderColor = {0.1, 0.2, 0.3, 1};
    s.corner = 20;
    s.background = false;
    s.backgroundColor = {1, 0, 0, 1};
    s.soundFromFirstOnly = false;
    s.pipCorner = QStringLiteral("Bottom left");
    CollageStyle::setSaved(s, defaults);
    EXPECT_EQ(CollageStyle::saved(defaults), s);
    const QString text = *defaults.string(CollageStyle::defaultsKey);
    const QStringList keys {"\"gap\"", "\"border\"", "\"borderColor\"", "\"corner\"", "\"background\"",
        "\"backgroundColor\"", "\"soundFromFirstOnly\"", "\"pipCorner\""};
    // Each search starts just after the previous match, so a key out of order is not found and
    // gives -1. The quotes are part of the key, which keeps "border" from matching inside
    // "borderColor".
    qsizetype at = -1;
    for (const QString& key : keys) {
        const qsizetype next = text.indexOf(key, at + 1);
        ASSERT_GT(next, at) << key.toStdString() << " in " << text.toStdString();
        at = next;
    }
    EXPECT_EQ(s.pipCornerValue(), LogoCorner::bottomLeft);
}

TEST(CollageStyleMemory, TheStoredTextIsKeptByteForByte)
{
    CollageStyle odd;
    odd.gap = 30.5;
    // Small numbers are written with an exponent of at least two digits, as 1e-07.
    odd.border = 1e-7;
    odd.borderColor = {0.1, 0.2, 1.0 / 3, 1};
    // Stays in plain notation and gets a ".0", as whole numbers do throughout the stored text.
    odd.corner = 12345678901.0;
    odd.background = false;
    odd.soundFromFirstOnly = false;
    // The quotes and the tab must come out escaped, while the slash and the accented letter are
    // written as they are.
    odd.pipCorner = QString::fromUtf8("Bottom \"left\" / \xC3\xA9\t");
    const struct {
        CollageStyle style;
        const char* text;
    } cases[] = {
        {CollageStyle(),
            R"({"gap":12.0,"border":0.0,"borderColor":{"r":1.0,"g":1.0,"b":1.0,"a":1.0},"corner":0.0,)"
            R"("background":true,"backgroundColor":{"r":0.06,"g":0.06,"b":0.07,"a":1.0},)"
            R"("soundFromFirstOnly":true,"pipCorner":"Top right"})"},
        {odd,
            R"({"gap":30.5,"border":1e-07,"borderColor":{"r":0.1,"g":0.2,"b":0.3333333333333333,"a":1.0},)"
            R"("corner":12345678901.0,"background":false,"backgroundColor":{"r":0.06,"g":0.06,"b":0.07,"a":1.0},)"
            R"("soundFromFirstOnly":false,"pipCorner":"Bottom \"left\" / é\t"})"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CollageStyle::encode(c.style)->toStdString(), c.text);
}

TEST(CollageStyleMemory, AnIncompleteOrMistypedStyleReadsAsTheWholeDefault)
{
    // Complete and valid, with a gap of 40 where the default is 12. If a broken copy were read
    // field by field, the 40 would give it away.
    const QByteArray full(
        "{\"gap\":40,\"border\":0,\"borderColor\":{\"r\":1,\"g\":1,\"b\":1,\"a\":1},\"corner\":0,"
        "\"background\":true,\"backgroundColor\":{\"r\":0.06,\"g\":0.06,\"b\":0.07,\"a\":1},"
        "\"soundFromFirstOnly\":true,\"pipCorner\":\"Top right\"}");
    // One kind of damage per case: a missing field, a string for a number, a number for a truth
    // value, colours without alpha, an array in place of an object, and text that is not JSON.
    const QByteArray cases[] = {
        QByteArray(full).replace(",\"pipCorner\":\"Top right\"", ""),
        QByteArray(full).replace("\"gap\":40", "\"gap\":\"40\""),
        QByteArray(full).replace("\"background\":true", "\"background\":1"),
        QByteArray(full).replace("\"a\":1}", "}"),
        QByteArray("[1,2]"),
        QByteArray("{not json"),
    };
    for (const QByteArray& data : cases) {
        Defaults defaults;
        defaults.setString(CollageStyle::defaultsKey, QString::fromUtf8(data));
        EXPECT_EQ(CollageStyle::saved(defaults), CollageStyle()) << data.toStdString();
        // Reading leaves what is stored.
        EXPECT_EQ(defaults.string(CollageStyle::defaultsKey), QString::fromUtf8(data));
    }
    Defaults defaults;
    defaults.setString(CollageStyle::defaultsKey, QString::fromUtf8(full));
    // The undamaged text does load, so it is the damage that made the cases above fail. Whole
    // numbers without a decimal point are accepted here.
    EXPECT_EQ(CollageStyle::saved(defaults).gap, 40);
}

TEST(CollageStyleMemory, AnUnknownCornerIsKeptAndReadsAsTopRight)
{
    Defaults defaults;
    CollageStyle s;
    // The match is case-sensitive: this text names no corner, so it reads as the default one, yet
    // it is stored unchanged.
    s.pipCorner = QStringLiteral("top left");
    CollageStyle::setSaved(s, defaults);
    const CollageStyle back = CollageStyle::saved(defaults);
    EXPECT_EQ(back.pipCorner, QStringLiteral("top left"));
    EXPECT_EQ(back.pipCornerValue(), LogoCorner::topRight);
}

TEST(CollageStyleMemory, AStyleThatCannotBeWrittenLeavesTheOldOne)
{
    Defaults defaults;
    CollageStyle old;
    // Not the default of 12, so the final check would also notice if the failed write had cleared
    // the store.
    old.gap = 4;
    CollageStyle::setSaved(old, defaults);
    CollageStyle bad;
    // JSON has no way to write infinity, so the encoding fails and setSaved must leave the stored
    // text alone.
    bad.gap = std::numeric_limits<double>::infinity();
    CollageStyle::setSaved(bad, defaults);
    EXPECT_EQ(CollageStyle::saved(defaults), old);
}

} // namespace

} // namespace tx
