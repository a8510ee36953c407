// Camera moves, print, colour wheels, cinema grades, selective colour, cinema stocks, movie genres,
// leaks, grains, strobes, kaleidoscopes, beauty and decades.
#include "presets/catalogue/builders.h"

#include <algorithm>

namespace tx::Catalogue {

namespace {

struct Shake {
    const char* word;
    double amount, speed, rotation;
};

// Values for the strong variant of a wheel; cameraAndCinema derives the plain one by halving the
// lifts, and doubles the gains for the strong one.
struct Wheel {
    const char* name;
    double liftRed, gainRed, liftBlue, gainBlue;
};

// What a and b stand for depends on the table: hue and w for selectives, h1 and h2 for
// twoColourPrints, amt and size for grains.
struct Pair {
    const char* word;
    double a;
    double b;
};

// The sign of the amount is what separates a push from a pull: the slow pair is 0.01 and -0.01.
const Word cinemaPushes[] = {{"Ken Burns Slow Push", 0.01}, {"Ken Burns Hard Push", 0.09},
    {"Ken Burns Slow Pull", -0.01}, {"Ken Burns Hard Pull", -0.06}};
const Shake shakes[] = {{"Handheld", 4, 3, 0.3}, {"Walking", 7, 6, 0.5}, {"Car Ride", 5, 18, 0.2},
    {"Explosion", 40, 28, 3}, {"Bass Drop", 25, 20, 1}};
const double cinemaTempos[] = {70, 85, 110, 150, 174};
const double screenAngles[] = {0, 45, 75};
const Wheel wheels[] = {{"Teal Shadows", 0, -0.08, 0.1, 0}, {"Blue Shadows", 0, 0, 0.12, 0},
    {"Green Shadows", 0, 0.1, 0, 0}, {"Purple Shadows", 0.06, 0, 0.1, 0}, {"Warm Shadows", 0.08, 0, -0.06, 0},
    {"Red Shadows", 0.12, 0, 0, 0}, {"Gold Highlights", 0, 0, 0, -0.15}, {"Cool Highlights", 0, 0, 0, 0.15}};
const Word cinemaTemperatures[] = {{"Warm", 4600}, {"Neutral", 6500}, {"Cool", 8600}};
// The black level of the fade layer; the white level is derived from it in the Cinema Grades loop,
// so a change here moves both ends.
const Word cinemaFades[] = {{"Clean", 0}, {"Matte", 0.08}, {"Washed", 0.16}};
const Word cinemaContrasts[] = {{"Soft", 0.92}, {"Contrast", 1.2}};
const Pair selectives[] = {{"Red", 0, 22}, {"Pink", 330, 25}, {"Teal", 175, 20}, {"Cyan", 190, 20},
    {"Magenta", 305, 22}, {"Lime", 85, 20}, {"Skin Tones", 22, 30}};
const Word leakColours[]
    = {{"Amber", 30}, {"Rose", 340}, {"Violet", 280}, {"Aqua", 185}, {"Sunset", 15}, {"Lime", 90}};
// The name gives the colour of b first and that of a second: "Pink/Blue" has 210 (blue) as h1 and
// 330 (pink) as h2. Keep that order when adding a row.
const Pair twoColourPrints[] = {{"Pink/Blue", 210, 330}, {"Red/Teal", 180, 0}, {"Orange/Purple", 280, 25},
    {"Yellow/Navy", 230, 55}, {"Green/Magenta", 310, 120}, {"Cyan/Red", 5, 185}};
const Pair grains[] = {{"35mm", 0.22, 1}, {"16mm", 0.3, 1.8}, {"8mm", 0.42, 2.8},
    {"Pushed 3 Stops", 0.55, 2.2}, {"Fine Silver", 0.15, 0.6}, {"Coarse", 0.5, 3.6}};
const Word strobeColours[]
    = {{"Red", 0}, {"Blue", 220}, {"Green", 120}, {"Purple", 280}, {"Gold", 45}, {"Ice", 195}};
const double neonSegments[] = {4, 6, 8, 12};
const double psychedelicSegments[] = {5, 7};

// The recipes are plain text to the compiler and are parsed when addRows runs, so a mistyped one
// shows up when the catalogue is built.
const Row cinemaPrints[] = {
    {"Newspaper", "mono + dots(w=5)"},
    {"Risograph", "duotone(h1=330, h2=200) + grain(amt=0.25) + dots(w=4)"},
    {"Comic Halftone", "comic(mix=0.6) + cmyk(w=6)"},
    {"Street Poster", "poster(lv=3) + basic(c=1.4) + grain(amt=0.25)"},
};

const Row beauty[] = {
    {"Soft Skin", "gauss(r=1.2) + bloom(r=10, i=0.25) + temp(k=5900)"},
    {"Glamour Glow", "bloom(r=28, i=0.55) + exposure(ev=0.15) + vibrance(a=0.15)"},
    {"Portrait Warm", "temp(k=5300) + vibrance(a=0.2) + vignette(i=0.6)"},
    {"Portrait Cool", "temp(k=7400) + basic(s=0.85) + vignette(i=0.6)"},
    {"Fashion Editorial", "basic(c=1.25, s=0.85) + splittone(sh=220, hi=30, amt=0.2) + sharpen(s=0.5)"},
    {"Magazine Cover", "vibrance(a=0.35) + basic(c=1.15) + sharpen(s=0.7) + bloom(r=12, i=0.2)"},
    {"Dreamy Bride", "exposure(ev=0.3) + bloom(r=32, i=0.6) + fade(black=0.08) + basic(s=0.85)"},
    {"Studio Model", "basic(c=1.1) + vibrance(a=0.2) + vignette(i=0.4) + sharpen(s=0.4)"},
};

// Adjacent string literals are joined into one recipe, so the " + " at the end of a broken line
// must stay.
const Row decades[] = {
    {"1920s",
        "mono(c=1.3) + tint(h=35, amt=0.35) + grain(amt=0.4) + scratch(amt=0.7) + flicker(amt=0.35) + "
        "vignette(i=1.8)"},
    {"1930s", "mono(c=1.25) + grain(amt=0.35) + gate(amt=1.5) + vignette(i=1.4)"},
    {"1940s", "mono(c=1.4) + grain(amt=0.25) + vignette(i=1.2)"},
    {"1950s", "basic(s=1.4, c=1.15) + lgg(gr=0.04, lr=0.03) + grain(amt=0.18)"},
    {"1960s", "temp(k=5200) + basic(s=1.15) + fade(black=0.06) + grain(amt=0.2)"},
    {"1970s", "temp(k=4400) + fade(black=0.12, white=0.9) + basic(s=0.95) + grain(amt=0.25)"},
    {"1980s", "splittone(sh=280, hi=330, amt=0.35) + bloom(r=20, i=0.4) + vhs(amt=0.2)"},
    {"1990s", "vhs(amt=0.35) + basic(s=1.1) + noise(amt=0.1)"},
    {"2000s", "basic(c=1.2, s=1.15) + temp(k=7000) + sharpen(s=0.8)"},
};

} // namespace

// The order of the loops is the order of the presets in the catalogue. Motion and Print are each
// filled in two separate places, so moving or merging those loops would reorder the catalogue. The
// QString constants keep such a split category under one spelling.
void cameraAndCinema(Library::Builder& b)
{
    const QString motion = QStringLiteral("Motion");
    for (const Word& p : cinemaPushes)
        b.add(motion, w(p.word), {layer("kenburns", {{"amt", p.value}})});
    for (const Shake& s : shakes)
        b.add(motion, QStringLiteral("Shake ") + w(s.word),
            {layer("shake", {{"amt", s.amount}, {"speed", s.speed}, {"rot", s.rotation}})});
    for (double n : cinemaTempos) {
        const QString name = QStringLiteral("Beat Pulse ") + whole(n) + QStringLiteral(" BPM");
        b.add(motion, name, {layer("pulse", {{"bpm", n}})});
        // The plain preset leaves amt out and the hard one sets it to 0.18; both keep the same
        // tempo. The names read "Beat Pulse 70 BPM" and "Beat Pulse 70 BPM Hard".
        b.add(motion, name + QStringLiteral(" Hard"), {layer("pulse", {{"bpm", n}, {"amt", 0.18}})});
    }

    const QString print = QStringLiteral("Print");
    // Each angle adds a dot and a line preset side by side, such as "Halftone Angle 45°" followed
    // by "Line Screen Angle 45°".
    for (double a : screenAngles) {
        const QString angle = whole(a) + QChar(0x00B0);
        b.add(print, QStringLiteral("Halftone Angle ") + angle, {layer("dots", {{"w", 7}, {"a", a}})});
        b.add(print, QStringLiteral("Line Screen Angle ") + angle, {layer("lines", {{"w", 6}, {"a", a}})});
    }
    addRows(b, print, cinemaPrints);

    // All four keys are stored, zeros included; the strong lifts are capped at 0.2.
    const QString wheelsCategory = QStringLiteral("Color Wheels");
    for (const Wheel& r : wheels) {
        // Halves the lifts and takes the gains as they stand: "Teal Shadows" stores lb = 0.05 and
        // gr = -0.08.
        b.add(wheelsCategory, w(r.name),
            {layer("lgg",
                {{"lr", r.liftRed * 0.5}, {"gr", r.gainRed}, {"lb", r.liftBlue * 0.5}, {"gb", r.gainBlue}})});
        // Full lifts and doubled gains: "Teal Shadows Strong" stores lb = 0.1 and gr = -0.16. The
        // cap works upwards only, so the -0.06 of "Warm Shadows" passes through, and the table's
        // largest lift, 0.12, stays below it.
        b.add(wheelsCategory, w(r.name) + QStringLiteral(" Strong"),
            {layer("lgg",
                {{"lr", std::min(r.liftRed, 0.2)}, {"gr", r.gainRed * 2}, {"lb", std::min(r.liftBlue, 0.2)},
                    {"gb", r.gainBlue * 2}})});
    }

    // Three temperatures, three fades and two contrasts make 18 presets, with the contrast
    // changing fastest: "Warm Clean Soft", "Warm Clean Contrast", "Warm Matte Soft". White drops
    // by a third of the black level, so black 0, 0.08 and 0.16 give white 1, about 0.973 and about
    // 0.947.
    for (const Word& t : cinemaTemperatures)
        for (const Word& f : cinemaFades)
            for (const Word& c : cinemaContrasts)
                b.add(QStringLiteral("Cinema Grades"), w(t.word) + u' ' + w(f.word) + u' ' + w(c.word),
                    {layer("temp", {{"k", t.value}}),
                        layer("fade", {{"black", f.value}, {"white", f.value / -3.0 + 1.0}}),
                        layer("basic", {{"c", c.value}})});

    const QString selective = QStringLiteral("Selective Color");
    for (const Pair& s : selectives) {
        const QString name = QStringLiteral("Only ") + w(s.word);
        b.add(selective, name, {layer("selective", {{"hue", s.a}, {"w", s.b}})});
        // Repeats the hue and width of the plain preset, then adds contrast and a vignette on top.
        b.add(selective, name + QStringLiteral(" Punch"),
            {layer("selective", {{"hue", s.a}, {"w", s.b}}), layer("basic", {{"c", 1.25}}),
                layer("vignette", {{"i", 0.8}})});
    }

    for (const Look& stock : stocks1()) {
        // Works on a copy because stocks1() hands out a shared constant table that filmStocks
        // reads too. The letterbox and vignette go behind the stock's own layers, and " Cinema"
        // keeps the name apart from the stock's.
        std::vector<PresetLayer> layers = stock.layers;
        layers.push_back(layer("letterbox", {{"ratio", 2.39}}));
        layers.push_back(layer("vignette", {{"i", 0.5}}));
        b.add(QStringLiteral("Film Stocks"), stock.name + QStringLiteral(" Cinema"), std::move(layers));
    }

    // Names and layers are taken over unchanged, so editing a genre in its table changes the
    // preset here.
    for (const Look& genre : genres())
        b.add(QStringLiteral("Movie Genres"), genre.name, genre.layers);

    // gradeTemperatures is shared with other builders, so a new entry adds presets there as well
    // as the magenta (+25) and green (-25) pair here.
    for (const Word& t : gradeTemperatures) {
        b.add(QStringLiteral("Grade Grid"), w(t.word) + QStringLiteral(" Magenta Tint"),
            {layer("temp", {{"k", t.value}, {"tint", 25}})});
        b.add(QStringLiteral("Grade Grid"), w(t.word) + QStringLiteral(" Green Tint"),
            {layer("temp", {{"k", t.value}, {"tint", -25}})});
    }

    const QString light = QStringLiteral("Light");
    // Three presets per colour stay together. The two leaks take the hue themselves and differ
    // mainly in speed, 0.15 against 1.6; the god rays layer is given no hue, so a tint layer after
    // it brings the colour.
    for (const Word& c : leakColours) {
        const QString word = w(c.word);
        b.add(light, QStringLiteral("Drifting ") + word + QStringLiteral(" Leak"),
            {layer("leak", {{"h", c.value}, {"speed", 0.15}, {"size", 1.1}})});
        b.add(light, QStringLiteral("Racing ") + word + QStringLiteral(" Leak"),
            {layer("leak", {{"h", c.value}, {"speed", 1.6}, {"i", 0.9}})});
        b.add(light, word + QStringLiteral(" God Rays"),
            {layer("godrays", {{"i", 0.8}}), layer("tint", {{"h", c.value}, {"amt", 0.25}})});
    }

    // Both presets of a pair use the same duotone and differ in the screen laid over it, dots or
    // lines.
    for (const Pair& p : twoColourPrints) {
        b.add(print, QStringLiteral("Halftone ") + w(p.word),
            {layer("duotone", {{"h1", p.a}, {"h2", p.b}}), layer("dots", {{"w", 6}})});
        b.add(print, QStringLiteral("Line Print ") + w(p.word),
            {layer("duotone", {{"h1", p.a}, {"h2", p.b}}), layer("lines", {{"w", 5}})});
    }

    for (const Pair& g : grains)
        b.add(QStringLiteral("Film"), w(g.word) + QStringLiteral(" Grain"),
            {layer("grain", {{"amt", g.a}, {"size", g.b}})});

    // The strobe layer is the same for all six; the tint after it carries the colour.
    for (const Word& c : strobeColours)
        b.add(motion, w(c.word) + QStringLiteral(" Strobe"),
            {layer("strobe", {{"rate", 8}}), layer("tint", {{"h", c.value}, {"amt", 0.45}})});

    const QString kaleidoscope = QStringLiteral("Kaleidoscope");
    // Segment counts of 4, 6, 8 and 12 share one glow setting, so the presets differ in n and in
    // their name alone.
    for (double n : neonSegments)
        b.add(kaleidoscope, QStringLiteral("Neon Kaleido ") + whole(n),
            {layer("kaleido", {{"n", n}, {"spin", 10}}),
                layer("glow", {{"th", 0.5}, {"r", 25}, {"i", 1.2}, {"h", 300}, {"sat", 0.6}})});
    for (double n : psychedelicSegments)
        b.add(kaleidoscope, QStringLiteral("Psychedelic ") + whole(n),
            {layer("kaleido", {{"n", n}, {"spin", 25}}), layer("hue", {{"deg", 120}}),
                layer("basic", {{"s", 1.6}})});

    addRows(b, QStringLiteral("Beauty & Portrait"), beauty);
    addRows(b, QStringLiteral("Decades"), decades);
}

} // namespace tx::Catalogue
