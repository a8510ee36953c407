// Light positions, toned black and white, split tones, exposure, looks, social and music.
#include "presets/catalogue/builders.h"

#include <QLocale>

namespace tx::Catalogue {

namespace {

// Builds presets for lighting, toned monochrome, split tones and exposure from number tables, then
// adds two tables of written recipes. lightAndTones crosses some tables with nested loops, so one
// new row there adds a whole set of presets rather than one. The recipe tables take a different
// path: addRows receives their text together with the category. Positions are fractions of the
// picture, with y larger towards the top.
const Point lightPositions[]
    = {{"Top Left", 0.2, 0.85}, {"Top Right", 0.8, 0.85}, {"Center", 0.5, 0.6}, {"Low", 0.5, 0.3}};
const Word spotWidths[] = {{"Narrow", 0.25}, {"Wide", 0.8}};
// The values are tint hues, all applied at the same amount of 0.25. The loop adds the word Toned,
// so Gold Tone is shown as Gold Tone Toned.
const Word tonings[]
    = {{"Selenium", 280}, {"Gold Tone", 45}, {"Platinum", 30}, {"Blue Tone", 215}, {"Green Tone", 140}};
// Every shadow hue is paired with every highlight hue, giving 6 * 6 = 36 presets. A seventh shadow
// colour would add six more.
const Word splitShadows[]
    = {{"Teal", 185}, {"Blue", 220}, {"Purple", 275}, {"Magenta", 315}, {"Green", 130}, {"Red", 5}};
const Word splitHighlights[]
    = {{"Orange", 30}, {"Gold", 48}, {"Peach", 20}, {"Yellow", 58}, {"Pink", 340}, {"Cream", 40}};
// The steps lie evenly on both sides of zero, and zero itself is left out, so each Exposure pair
// changes the brightness.
const Word exposureSteps[] = {{"Darker", -0.7}, {"Dark", -0.35}, {"Bright", 0.35}, {"Brighter", 0.7}};
// Values below 1 flatten the picture and values above 1 harden it. Crossed with the four exposure
// steps they make 16 presets, the first being Darker Flat with ev -0.7 and c 0.75.
const Word contrastSteps[] = {{"Flat", 0.75}, {"Soft", 0.9}, {"Punchy", 1.2}, {"Hard", 1.45}};
// The values lie on both sides of 1, which would leave the picture unchanged. The inner two are
// exact opposites, since 0.8 * 1.25 = 1.
const double gammas[] = {0.6, 0.8, 1.25, 1.6};

// A recipe is a chain of layers joined by plus signs, each an engine id with key=value settings in
// brackets. It is plain text to the compiler, so a mistyped id or key won't stop the build.
// Settings that are left out, such as the radius of glow in Miami Vice, are simply not given in
// the row.
const Row looks[] = {
    {"Spring Bloom", "temp(k=6200, tint=10) + vibrance(a=0.45) + bloom(r=15, i=0.25)"},
    {"Summer Heat", "temp(k=4700) + basic(s=1.25, c=1.1) + halation(i=0.3)"},
    {"Autumn Leaves", "temp(k=4500) + selective(hue=30, w=50) + basic(s=1.2)"},
    {"Winter Frost", "temp(k=9500) + basic(s=0.6) + fade(black=0.08) + bloom(r=18, i=0.3)"},
    {"Tropical", "vibrance(a=0.7) + splittone(sh=180, hi=50, amt=0.3)"},
    {"Miami Vice", "splittone(sh=320, hi=180, amt=0.45) + basic(s=1.3) + glow(th=0.6, i=0.6)"},
    {"Tokyo Night", "temp(k=8000) + glow(th=0.5, r=30, i=1.1, h=310, sat=0.7) + basic(c=1.15)"},
    {"Mexico Warm", "temp(k=4000) + tint(h=45, amt=0.2) + basic(c=1.1)"},
    {"London Grey", "basic(s=0.55, c=1.05) + temp(k=7500) + fade(black=0.06)"},
    {"Desert Road", "temp(k=4300) + basic(s=0.9, c=1.2) + halation(i=0.25) + grain(amt=0.12)"},
    {"Underwater", "tint(h=190, amt=0.5) + wave(amp=3, freq=0.03, speed=1.5) + gauss(r=1.5)"},
    {"Rainy Day", "temp(k=8200) + basic(s=0.6) + glassblur(r=3) + vignette(i=0.8)"},
    {"Campfire", "temp(k=3200) + flicker(amt=0.12) + glow(th=0.55, i=0.8, h=30, sat=0.8)"},
    {"Neon Sign", "glow(th=0.35, r=40, i=2, h=320, sat=0.9) + exposure(ev=-0.5)"},
    {"Dream Sequence", "bloom(r=35, i=0.8) + fade(black=0.1) + gauss(r=2) + vignette(i=1)"},
    {"Flashback", "mono(c=1.1) + tint(h=35, amt=0.3) + bloom(r=25, i=0.5) + vignette(i=1.4)"},
    {"Security Footage", "mono(c=1.3) + noise(amt=0.25) + scan(sp=3, s=0.2) + pixel(s=3)"},
    {"Drone Clean", "vibrance(a=0.3) + sharpen(s=0.6) + curve(amt=0.06)"},
    {"Concert Stage", "basic(c=1.3, s=1.3) + glow(th=0.5, r=30, i=1) + vignette(i=1.2)"},
    {"Club Lights", "splittone(sh=270, hi=320, amt=0.5) + strobe(rate=4, amt=0.3) + glow(th=0.5, i=1)"},
};

// Uses the same recipe form as looks, but goes to its own category. Some engines appear with a
// setting tied to time, such as bpm=128 in EDM Rave, so that preset is fixed to one tempo and
// won't follow the music of a clip by itself.
const Row social[] = {
    {"Clarendon", "basic(c=1.2, s=1.25) + splittone(sh=190, hi=40, amt=0.15)"},
    {"Juno", "vibrance(a=0.5) + temp(k=5600)"},
    {"Lark", "exposure(ev=0.25) + basic(s=0.9) + temp(k=7000)"},
    {"Ludwig", "basic(c=1.05, s=0.9) + exposure(ev=0.1) + vignette(i=0.4)"},
    {"Gingham", "fade(black=0.1, white=0.95) + basic(s=0.8)"},
    {"Valencia", "temp(k=5200) + fade(black=0.06) + basic(c=1.08)"},
    {"Reyes", "fade(black=0.18, white=0.95) + basic(s=0.7) + exposure(ev=0.2)"},
    {"Slumber", "fade(black=0.12) + basic(s=0.65) + temp(k=5500)"},
    {"Nashville", "temp(k=5000) + tint(h=330, amt=0.12) + fade(black=0.08)"},
    {"Hefe", "basic(c=1.3, s=1.3) + vignette(i=1) + temp(k=5300)"},
    {"Mayfair", "temp(k=5700, tint=8) + vignette(i=0.6) + bloom(r=12, i=0.2)"},
    {"Toaster", "temp(k=4200) + vignette(i=1.4) + basic(c=1.2)"},
    {"Hudson", "temp(k=8000) + basic(c=1.2) + vignette(i=0.7)"},
    {"Sierra", "fade(black=0.1) + temp(k=5600) + vignette(i=0.6) + basic(c=0.9)"},
    {"Willow", "mono(c=0.95) + fade(black=0.08) + tint(h=300, amt=0.08)"},
    {"Trap Video",
        "basic(c=1.35, s=0.8) + splittone(sh=270, hi=30, amt=0.3) + vignette(i=1.3) + sharpen(s=0.6)"},
    {"Hip Hop Gold", "temp(k=4600) + basic(c=1.25, s=1.1) + glow(th=0.6, i=0.7, h=45, sat=0.6)"},
    {"R&B Smooth", "splittone(sh=290, hi=25, amt=0.3) + bloom(r=22, i=0.4) + basic(c=0.95)"},
    {"Rock Gritty", "basic(s=0.6, c=1.4) + grain(amt=0.3) + scratch(amt=0.2) + vignette(i=1.2)"},
    {"Country Sunset", "temp(k=4300) + sunbeams(str=0.4) + basic(s=1.1)"},
    {"Lo-Fi Chill", "fade(black=0.12, white=0.9) + grain(amt=0.2) + temp(k=5500) + gauss(r=0.8)"},
    {"EDM Rave", "splittone(sh=280, hi=180, amt=0.6) + glow(th=0.4, r=35, i=1.5) + pulse(bpm=128, amt=0.05)"},
    {"Drill Cold", "temp(k=9000) + basic(s=0.5, c=1.35) + vignette(i=1.4)"},
    {"Gospel Light", "exposure(ev=0.35) + bloom(r=30, i=0.6) + temp(k=5400)"},
    {"Reggae Vibes", "vibrance(a=0.6) + temp(k=5000) + splittone(sh=120, hi=50, amt=0.2)"},
    {"Jazz Club", "temp(k=3800) + basic(s=0.75, c=1.15) + vignette(i=1.6) + grain(amt=0.15)"},
    {"Metal Steel", "mono(c=1.5) + tint(h=210, amt=0.15) + sharpen(s=1) + grain(amt=0.2)"},
    {"Pop Candy", "vibrance(a=0.8) + basic(s=1.35) + tint(h=330, amt=0.1) + bloom(r=14, i=0.3)"},
    {"Indie Film", "fade(black=0.08) + splittone(sh=180, hi=35, amt=0.25) + basic(s=0.85) + grain(amt=0.12)"},
    {"Vlog Bright", "exposure(ev=0.25) + vibrance(a=0.35) + sharpen(s=0.4)"},
};

} // namespace

void lightAndTones(Library::Builder& b)
{
    const QString light = QStringLiteral("Light");
    for (const Point& p : lightPositions) {
        // Rays and flare share one position, so moving a row in lightPositions moves both presets.
        // Top Left, for example, puts each of them at 0.2, 0.85.
        b.add(light, QStringLiteral("Sun Rays ") + w(p.word), {layer("sunbeams", {{"x", p.x}, {"y", p.y}})});
        b.add(light, QStringLiteral("Lens Flare ") + w(p.word), {layer("flare", {{"x", p.x}, {"y", p.y}})});
    }
    for (const Word& s : spotWidths)
        b.add(light, QStringLiteral("Spotlight ") + w(s.word), {layer("spot", {{"w", s.value}})});

    const QString bw = QStringLiteral("Black & White");
    for (const Word& t : tonings)
        b.add(bw, w(t.word) + QStringLiteral(" Toned"),
            {layer("mono"), layer("tint", {{"h", t.value}, {"amt", 0.25}})});
    // Stands outside the loop because it fades the tones instead of tinting them: black is set to
    // 0.15 and white to 0.9.
    b.add(bw, QStringLiteral("Faded B&W"), {layer("mono"), layer("fade", {{"black", 0.15}, {"white", 0.9}})});

    // The shadow word leads the name, so hues 185 and 30 become Teal / Orange. The amount is fixed
    // at 0.4 for all pairs.
    for (const Word& sh : splitShadows)
        for (const Word& hi : splitHighlights)
            b.add(QStringLiteral("Split Tone"), w(sh.word) + QStringLiteral(" / ") + w(hi.word),
                {layer("splittone", {{"sh", sh.value}, {"hi", hi.value}, {"amt", 0.4}})});

    const QString exposure = QStringLiteral("Exposure");
    for (const Word& e : exposureSteps)
        for (const Word& c : contrastSteps)
            b.add(exposure, w(e.word) + u' ' + w(c.word),
                {layer("exposure", {{"ev", e.value}}), layer("basic", {{"c", c.value}})});
    // The shortest form that still reads back as the same double is used, so 1.25 is shown as 1.25
    // without stray digits. The constant for it is the reason QLocale is included.
    for (double g : gammas)
        b.add(exposure, QStringLiteral("Gamma ") + QString::number(g, 'g', QLocale::FloatingPointShortest),
            {layer("gamma", {{"g", g}})});

    addRows(b, QStringLiteral("Looks"), looks);
    addRows(b, QStringLiteral("Social & Music"), social);
}

} // namespace tx::Catalogue
