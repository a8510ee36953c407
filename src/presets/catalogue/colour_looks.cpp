// The colour looks and the first film stocks.
#include "presets/catalogue/builders.h"

namespace tx::Catalogue {

namespace {

// Each row is a preset name and its recipe, shown in table order. A bare engine name such as
// "thermal" stands for an empty parameter set. Some rows share an engine setting: "Sepia" and
// "Transfer" both use photofx style 7, and "Sepia" adds a tint, so a change to one doesn't reach
// the other.
const Row colorLooks[] = {
    {"Teal & Orange", "splittone(sh=190, hi=32, amt=0.4) + curve(amt=0.1) + vibrance(a=0.25)"},
    {"Teal & Orange Punch", "splittone(sh=188, hi=28, amt=0.6) + curve(amt=0.18) + vibrance(a=0.4)"},
    {"Blockbuster", "splittone(sh=200, hi=38, amt=0.5) + curve(amt=0.2) + vignette(i=0.8)"},
    {"Bleach Bypass", "basic(s=0.45, c=1.35) + curve(amt=0.12)"},
    {"Bleach Bypass Hard", "basic(s=0.25, c=1.6) + curve(amt=0.2) + sharpen(s=0.6)"},
    {"Warm Sunset", "temp(k=4600) + splittone(sh=280, hi=30, amt=0.25) + vibrance(a=0.3)"},
    {"Golden Hour", "temp(k=4800, tint=8) + bloom(r=18, i=0.4) + curve(amt=0.06)"},
    {"Cold Steel", "temp(k=9200) + basic(s=0.7, c=1.2) + lgg(lb=0.04)"},
    {"Moonlight", "temp(k=10500) + exposure(ev=-0.6) + basic(s=0.5)"},
    {"Matrix Green", "tint(h=120, amt=0.35) + curve(amt=0.15) + basic(s=0.6)"},
    {"Desert Heat", "temp(k=4200) + basic(s=1.15, c=1.15) + halation(i=0.3)"},
    {"Arctic", "temp(k=11000) + basic(b=0.05, s=0.6) + fade(black=0.08)"},
    {"Faded Memory", "fade(black=0.16, white=0.9) + temp(k=5600) + basic(s=0.75)"},
    {"Matte Film", "fade(black=0.12, white=0.95) + curve(amt=0.08)"},
    {"Crushed Blacks", "lgg(lift=-0.12, gain=1.08) + curve(amt=0.14)"},
    {"High Key", "exposure(ev=0.7) + basic(c=0.85, s=0.85) + bloom(r=20, i=0.3)"},
    {"Low Key", "exposure(ev=-0.8) + curve(amt=0.18) + vignette(i=1.4)"},
    {"Cyberpunk", "splittone(sh=280, hi=180, amt=0.55) + basic(s=1.3, c=1.2) + glow(th=0.6, i=0.8)"},
    {"Neon Nights", "splittone(sh=300, hi=190, amt=0.45) + glow(th=0.55, r=30, i=1)"},
    {"Vaporwave", "splittone(sh=290, hi=175, amt=0.5) + fade(black=0.1) + basic(s=1.2)"},
    {"Sepia", "photofx(style=7) + tint(h=32, amt=0.5)"},
    {"Old Photograph", "tint(h=34, amt=0.7) + fade(black=0.15, white=0.88) + vignette(i=1.2)"},
    {"Instant Camera", "photofx(style=2) + fade(black=0.06)"},
    {"Chrome", "photofx(style=0)"},
    {"Process", "photofx(style=5)"},
    {"Transfer", "photofx(style=7)"},
    {"Tonal", "photofx(style=6)"},
    {"Day for Night", "exposure(ev=-1.2) + temp(k=10000) + basic(s=0.4) + vignette(i=1.2)"},
    {"Horror", "basic(s=0.35, c=1.4) + tint(h=140, amt=0.15) + vignette(i=1.8) + grain(amt=0.25)"},
    {"Western", "temp(k=4000) + basic(s=0.7, c=1.25) + grain(amt=0.2)"},
    {"Music Video Pop", "vibrance(a=0.7) + basic(c=1.2, s=1.25) + sharpen(s=0.5)"},
    {"Street Grit", "basic(s=0.6, c=1.35) + sharpen(s=1) + grain(amt=0.2) + vignette(i=0.9)"},
    {"Velvet Red", "selective(hue=0, w=25) + curve(amt=0.12)"},
    {"Only Blue", "selective(hue=220, w=30)"},
    {"Only Green", "selective(hue=120, w=30)"},
    {"Only Yellow", "selective(hue=55, w=20)"},
    {"Only Orange", "selective(hue=28, w=18)"},
    {"Only Purple", "selective(hue=285, w=25)"},
    {"Thermal Camera", "thermal"},
    {"Negative", "invert"},
    {"Infrared", "hue(deg=180) + invert(mix=0.3) + basic(s=1.4)"},
    {"Rose Gold", "splittone(sh=330, hi=25, amt=0.3) + fade(black=0.06)"},
    {"Mint", "splittone(sh=160, hi=60, amt=0.3) + basic(b=0.03)"},
    {"Lavender Haze", "splittone(sh=270, hi=300, amt=0.3) + bloom(i=0.3)"},
    {"Copper", "tint(h=22, amt=0.45) + curve(amt=0.12)"},
    {"Emerald City", "tint(h=140, amt=0.3) + glow(th=0.7, i=0.6)"},
    {"Blood Moon", "tint(h=0, amt=0.5) + exposure(ev=-0.5) + vignette(i=1.5)"},
    {"Ice Queen", "temp(k=11000) + basic(s=0.4, b=0.06) + bloom(r=25, i=0.5)"},
    {"Underwater", "tint(h=190, amt=0.45) + ripple(s=6) + gauss(r=1.5)"},
    {"Nuclear", "tint(h=85, amt=0.45) + glow(th=0.5, i=1.2) + grain(amt=0.25)"},
};

// The values that differ from stock to stock. What they have in common, such as contrast, white
// level, highlight hue and grain, is written once in colourLooks.
struct FirstStock {
    const char* name;
    // Goes to the temp layer as k. Lower is warmer, as in the looks above, where "Warm Sunset" has
    // 4600 and "Cold Steel" 9200.
    double kelvin;
    // Goes to the basic layer as s. A value of 1, as for "Stock 250D", is stored like the others
    // and not left out.
    double saturation;
    // The black level of the fade layer, from 0.01 to 0.09 in this table; the white level stays at
    // 0.97 for each stock.
    double blackLift;
    // The sh value of the splittone layer, against a fixed hi of 38. Most rows are between 150 and
    // 225; "Stock Portra" and "Stock Gold" use 25 and 30, close to the highlight hue.
    double shadowHue;
};

// Columns follow the field order of FirstStock, and the compiler can't catch two swapped numbers,
// since all four are doubles.
const FirstStock firstStocks[] = {
    {"Stock 50D", 5600, 1.05, 0.03, 200},
    {"Stock 200T", 3600, 0.95, 0.05, 210},
    {"Stock 250D", 6000, 1, 0.04, 190},
    {"Stock 400H", 6200, 0.85, 0.08, 170},
    {"Stock 500T", 3400, 0.9, 0.06, 215},
    {"Stock 800T", 3300, 1.1, 0.07, 225},
    {"Stock Portra", 5800, 0.9, 0.06, 25},
    {"Stock Ektar", 6000, 1.35, 0.02, 200},
    {"Stock Gold", 5000, 1.15, 0.05, 30},
    {"Stock Superia", 6100, 1.1, 0.05, 150},
    {"Stock Velvia", 6200, 1.5, 0.01, 210},
    {"Stock Pro 160", 6400, 0.8, 0.09, 180},
};

} // namespace

// Fills two categories, and "Film Stocks" gets more presets later from cameraAndCinema. Since add
// order is catalogue order, the stocks here come before those.
void colourLooks(Library::Builder& b)
{
    addRows(b, QStringLiteral("Color Looks"), colorLooks);

    // Each stock becomes five layers in a fixed order. "Stock 50D" gives temp k=5600, basic s=1.05
    // and c=1.05, fade black=0.03 and white=0.97, splittone sh=200, hi=38 and amt=0.18, and grain
    // amt=0.15. Changing one of the constants changes all twelve stocks.
    for (const FirstStock& s : firstStocks)
        b.add(QStringLiteral("Film Stocks"), QString::fromUtf8(s.name),
            {layer("temp", {{"k", s.kelvin}}), layer("basic", {{"s", s.saturation}, {"c", 1.05}}),
                layer("fade", {{"black", s.blackLift}, {"white", 0.97}}),
                layer("splittone", {{"sh", s.shadowHue}, {"hi", 38}, {"amt", 0.18}}),
                layer("grain", {{"amt", 0.15}})});
}

} // namespace tx::Catalogue
