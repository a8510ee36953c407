// Motion, print, the grade grid, tints and hue shifts, and a few mixed looks.
#include "presets/catalogue/builders.h"

#include <cmath>

namespace tx::Catalogue {

namespace {

// Turns tables of tempos, angles, sizes and hues into presets, through motionPrintAndTints. Most
// loops write one number from a row into one layer, while the grade grid crosses temperatures from
// outside this namespace with the saturations here. Hue shifts are computed in a loop instead of
// being listed. The mixed rows at the end name their own category, and so add single looks to
// groups that are mainly filled elsewhere.
const double beatTempos[] = {90, 100, 120, 128, 140, 160};
const double strobeRates[] = {2, 4, 8, 12};
// The sign sets the direction: Reverse turns as fast as Medium, 60 against -60.
const Word spins[] = {{"Slow", 20}, {"Medium", 60}, {"Fast", 180}, {"Reverse", -60}};
// A positive amount moves in and a negative one moves out, so Pull Out mirrors the plain Push In
// at 0.02. The word is the full preset name.
const Word pushes[]
    = {{"Ken Burns Push In", 0.02}, {"Ken Burns Push In Fast", 0.06}, {"Ken Burns Pull Out", -0.02}};
// Each size is used by five print engines, which makes 15 presets; a new row adds five.
const Word printSizes[] = {{"Fine", 4}, {"Medium", 8}, {"Bold", 16}};
// Natural is 1, which leaves the saturation as it is, so those grid presets change the temperature
// alone.
const Word gradeSaturations[]
    = {{"Mono-ish", 0.25}, {"Muted", 0.6}, {"Natural", 1}, {"Rich", 1.3}, {"Vivid", 1.65}};
const Word tintColours[]
    = {{"Red", 0}, {"Orange", 25}, {"Amber", 40}, {"Yellow", 55}, {"Lime", 90}, {"Green", 120}, {"Mint", 155},
        {"Cyan", 185}, {"Sky", 205}, {"Blue", 225}, {"Violet", 270}, {"Magenta", 305}};

struct Split {
    const char* word;
    double distance;
    double angle;
};
// The word Shaky is compared by text in the loop to switch jitter on. Renaming that row would
// leave it a plain split of 8 at angle 0.
const Split splits[] = {{"Left", 6, 0}, {"Wide", 16, 0}, {"Diagonal", 10, 45}, {"Vertical", 10, 90},
    {"Shaky", 8, 0}, {"Extreme", 30, 20}};

const Row printFixed[] = {
    {"Pop Art", "cmyk(w=10) + basic(s=1.8, c=1.3)"},
    {"Screen Print", "poster(lv=3) + dots(w=6)"},
};

// Carries its own category, unlike Row, because addRows takes one category for a whole table.
struct CategoryRow {
    const char* category;
    const char* name;
    const char* recipe;
};
// The category is matched by spelling alone, so Stylize here must be written exactly as in the
// other functions to land in the same group.
const CategoryRow mixed[] = {
    {"Glitch", "Dream Glitch", "gauss(r=4) + rgbsplit(amt=6) + glow(th=0.5, i=0.8)"},
    {"Glitch", "Broken Pixels", "pixel(s=10) + rgbsplit(amt=5, jitter=0.6)"},
    {"Glitch", "Club Strobe Split", "rgbsplit(amt=12, jitter=1) + strobe(rate=6)"},
    {"Stylize", "8-Bit Poster", "pixel(s=12) + poster(lv=4)"},
    {"Stylize", "Comic Pop Pixels", "poster(lv=5) + basic(s=1.6, c=1.3) + dots(w=5)"},
    {"Light", "Dreamy Glow Blur", "gauss(r=6) + bloom(r=25, i=0.6) + fade(black=0.06)"},
    {"Light", "Neon Haze", "tint(h=300, amt=0.3) + glow(th=0.5, r=35, i=1.1) + gauss(r=2)"},
    {"Film", "Faded Postcard",
        "fade(black=0.14, white=0.9) + tint(h=40, amt=0.25) + grain(amt=0.15) + vignette(i=0.9)"},
    {"Film", "Grindhouse",
        "basic(s=0.8, c=1.3) + scratch(amt=0.9) + grain(amt=0.4) + gate(amt=2) + tint(h=25, amt=0.2)"},
    {"Motion", "Concert Shake Pulse", "shake(amt=10) + pulse(bpm=128)"},
};

} // namespace

void motionPrintAndTints(Library::Builder& b)
{
    const auto& strengths = Library::strengths();

    const QString motion = QStringLiteral("Motion");
    for (size_t i = 0; i < 4; ++i) {
        const QString word = w(strengths[i].word);
        const double f = strengths[i].factor;
        b.add(motion, QStringLiteral("Camera Shake ") + word, {layer("shake", {{"amt", f * 8}})});
        // Size and rotation grow with the strength while speed stays at 25: a factor of 1 gives 20
        // and 1.5, a factor of 2 gives 40 and 3.
        b.add(motion, QStringLiteral("Earthquake ") + word,
            {layer("shake", {{"amt", f * 20}, {"speed", 25}, {"rot", f * 1.5}})});
    }
    for (double n : beatTempos)
        b.add(motion, QStringLiteral("Beat Pulse ") + whole(n) + QStringLiteral(" BPM"),
            {layer("pulse", {{"bpm", n}})});
    for (double n : strobeRates)
        b.add(motion, QStringLiteral("Strobe ") + whole(n) + QStringLiteral("/s"),
            {layer("strobe", {{"rate", n}})});
    // Takes three strengths, not four as in the shake loop above.
    for (size_t i = 0; i < 3; ++i)
        b.add(motion, QStringLiteral("Flicker ") + w(strengths[i].word),
            {layer("flicker", {{"amt", strengths[i].factor * 0.25}})});
    for (const Word& s : spins)
        b.add(motion, QStringLiteral("Spin ") + w(s.word), {layer("spin", {{"deg", s.value}})});
    for (const Word& p : pushes)
        b.add(motion, w(p.word), {layer("kenburns", {{"amt", p.value}})});

    const QString print = QStringLiteral("Print");
    for (const Word& s : printSizes) {
        const QString word = w(s.word);
        b.add(print, QStringLiteral("Halftone ") + word, {layer("dots", {{"w", s.value}})});
        b.add(print, QStringLiteral("Line Screen ") + word, {layer("lines", {{"w", s.value}})});
        b.add(print, QStringLiteral("CMYK Halftone ") + word, {layer("cmyk", {{"w", s.value}})});
        b.add(print, QStringLiteral("Hatched ") + word, {layer("hatch", {{"w", s.value}})});
        b.add(print, QStringLiteral("Circular Screen ") + word, {layer("circles", {{"w", s.value}})});
    }
    addRows(b, print, printFixed);

    for (const Word& t : gradeTemperatures)
        for (const Word& s : gradeSaturations)
            b.add(QStringLiteral("Grade Grid"), w(t.word) + u' ' + w(s.word),
                {layer("temp", {{"k", t.value}}), layer("basic", {{"s", s.value}})});

    const QString tints = QStringLiteral("Tints");
    for (const Word& c : tintColours) {
        b.add(tints, w(c.word) + QStringLiteral(" Wash"), {layer("tint", {{"h", c.value}, {"amt", 0.3}})});
        b.add(tints, w(c.word) + QStringLiteral(" Soak"),
            {layer("tint", {{"h", c.value}, {"amt", 0.7}}), layer("curve", {{"amt", 0.08}})});
    }
    // Every 30 degrees from -150 to 180, without 0.
    for (int i = 0;; ++i) {
        // The angle is worked out afresh from i, so no rounding error builds up: i = 0 gives -150,
        // i = 5 gives 0 and i = 11 gives 180.
        const double deg = std::fma(30.0, double(i), -150.0);
        // This is the loop's only exit, as the for line has no condition. The test is strict so
        // that 180 is kept; i = 12 gives 210 and ends it. -180 is not needed, being the same turn
        // as 180.
        if (deg > 180)
            break;
        // An exact comparison works because these whole numbers are held exactly in a double.
        // Skipping 0, which would change nothing, leaves 11 presets.
        if (deg == 0)
            continue;
        b.add(
            tints, QStringLiteral("Hue Shift ") + whole(deg) + QChar(0x00B0), {layer("hue", {{"deg", deg}})});
    }

    // Fills the gaps in the 2, 3, 4, 6, 8 series of duotonesAndBlurs, with the same name pattern.
    for (double n : {5.0, 7.0})
        b.add(QStringLiteral("Stylize"), QStringLiteral("Posterize ") + whole(n) + QStringLiteral(" Levels"),
            {layer("poster", {{"lv", n}})});

    for (const Split& s : splits) {
        const bool shaky = QLatin1String(s.word) == QLatin1String("Shaky");
        b.add(QStringLiteral("Glitch"), QStringLiteral("RGB Split ") + w(s.word),
            {layer("rgbsplit", {{"amt", s.distance}, {"a", s.angle}, {"jitter", shaky ? 0.8 : 0}})});
    }

    for (const CategoryRow& r : mixed)
        b.add(w(r.category), w(r.name), recipe(r.recipe));
}

} // namespace tx::Catalogue
