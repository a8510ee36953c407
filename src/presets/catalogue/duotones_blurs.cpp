// Duotones, black and white, blurs, stylize, glows, kaleidoscopes and vignettes.
#include "presets/catalogue/builders.h"

#include "effects/engines.h"

#include <algorithm>

namespace tx::Catalogue {

namespace {

// Fills a library builder with presets by walking the constant tables in this namespace.
// duotonesAndBlurs makes each preset from a category, a display name and a list of layers, where a
// layer is an engine id plus parameter values. Tables of numbers become layers inside the loops,
// while Row tables hold ready-written recipe text and go through addRows. Several Blur and Stylize
// loops multiply a base value by the factors of Library::strengths(), so a change there alters
// those presets too. Display names are put together from table words, so editing a word renames
// its presets.
const Duotone duotones[] = {
    {"Purple & Gold", 270, 45},
    {"Navy & Cream", 225, 45},
    {"Crimson & Pink", 355, 330},
    {"Forest & Lime", 140, 80},
    {"Midnight & Cyan", 240, 185},
    {"Plum & Peach", 300, 25},
    {"Ocean & Sand", 205, 40},
    {"Maroon & Mustard", 350, 50},
    {"Indigo & Coral", 250, 10},
    {"Teal & Amber", 185, 38},
    {"Black & Red", 0, 0},
    {"Black & Gold", 30, 45},
    {"Black & Cyan", 190, 190},
    {"Violet & Mint", 275, 150},
    {"Rust & Sky", 15, 200},
    {"Olive & Rose", 75, 345},
    {"Grape & Lemon", 285, 58},
    {"Steel & Orange", 215, 28},
    {"Burgundy & Blush", 345, 15},
    {"Charcoal & Neon Green", 120, 100},
    {"Deep Sea & Aqua", 220, 170},
    {"Magenta & Yellow", 310, 55},
    {"Cobalt & Silver", 228, 210},
    {"Chocolate & Vanilla", 25, 42},
};

// One row for the mono layer; the four numbers are passed on unscaled. The first three need not
// add up to 1: Classic B&W gives 0.3 + 0.59 + 0.11 = 1, but Red Filter B&W gives 1.2 + 0.2 - 0.2 =
// 1.2. Negative values are used as well.
struct Mono {
    const char* name;
    double r, g, b, c;
};

const Mono monos[] = {
    {"Classic B&W", 0.3, 0.59, 0.11, 1.1},
    {"Red Filter B&W", 1.2, 0.2, -0.2, 1.25},
    {"Orange Filter B&W", 0.9, 0.4, -0.1, 1.2},
    {"Yellow Filter B&W", 0.6, 0.6, -0.1, 1.15},
    {"Green Filter B&W", 0.1, 1, 0.1, 1.1},
    {"Blue Filter B&W", 0, 0.3, 1, 1.1},
    {"High Contrast B&W", 0.35, 0.55, 0.1, 1.7},
    {"Soft B&W", 0.3, 0.6, 0.1, 0.8},
    {"Infrared B&W", -0.2, 1.6, -0.3, 1.3},
};

const Row bwFixed[] = {
    {"Noir", "photofx(style=4) + vignette(i=1.3)"},
    {"Noir Grain", "photofx(style=4) + grain(amt=0.35) + vignette(i=1.2)"},
    {"Silver Mono", "photofx(style=3) + bloom(i=0.3)"},
    {"Newsprint", "mono(c=1.4) + dots(w=5)"},
};

// Each id serves twice, as the key for Engines::find and as the id of the layer. The display name
// comes from the engine itself, so renaming the engine renames its presets.
const char* const blurEngines[] = {"gauss", "box", "disc", "bokeh", "glassblur"};

const Word motionDirections[] = {{"Horizontal", 0}, {"Vertical", 90}, {"Diagonal", 45}};
const Word tiltShifts[] = {{"Miniature", 0.15}, {"Wide Focus", 0.3}, {"Narrow Focus", 0.08}};
// The numbers are hues, but the White row is picked out by its text in the Glow loop. If that word
// changed, the row would be treated as hue 0 with full saturation settings.
const Word blurGlowColours[] = {{"White", 0}, {"Gold", 45}, {"Fire", 18}, {"Ice", 200}, {"Toxic", 100},
    {"Magenta", 310}, {"Electric Blue", 225}};
// One size feeds four engines at different scales: Medium 20 becomes 20 for crystal and hexpixel,
// 20 * 0.9 = 18 for pixel and 20 * 0.45 = 9 for pointil.
const Word cellSizes[] = {{"Fine", 8}, {"Medium", 20}, {"Large", 45}, {"Huge", 80}};
const double posterLevels[] = {2, 3, 4, 6, 8};
const Word thresholds[] = {{"Low", 0.3}, {"Mid", 0.5}, {"High", 0.7}};
const Word embosses[] = {{"Soft", 1}, {"Deep", 2.2}, {"Carved", 3.5}};
// The first character of the word matters: a name that starts with 8 gets 4 poster levels, any
// other gets 8.
const Word games[] = {{"8-bit Game", 14}, {"16-bit Game", 7}};
const double segments[] = {3, 4, 5, 6, 8, 10, 12};
const double wallSizes[] = {2, 3, 4, 5};

struct VignetteRow {
    const char* word;
    double darkness;
    double size;
};
// From Light to Tunnel the darkness rises while the size falls, 0.6 at 1.2 up to 2.4 at 0.6. White
// is the one row with a negative darkness.
const VignetteRow vignettes[]
    = {{"Light", 0.6, 1.2}, {"Medium", 1, 1}, {"Heavy", 1.6, 0.8}, {"Tunnel", 2.4, 0.6}, {"White", -1, 1}};

const Row stylizeFixed[] = {
    {"Ink Sketch", "edgework(r=3)"},
    {"Ink Sketch Bold", "edgework(r=6)"},
    {"Pencil Sketch", "edgework(r=1.5) + grain(amt=0.2)"},
    {"Comic Book", "comic"},
    {"Comic Book Color", "comic(mix=0.5) + basic(s=1.5)"},
};

const Row mirrors[] = {
    {"Mirror Left-Right", "mirror(mode=0)"},
    {"Mirror Top-Bottom", "mirror(mode=1)"},
    {"Mirror Quad", "mirror(mode=2)"},
};

} // namespace

void duotonesAndBlurs(Library::Builder& b)
{
    const auto& strengths = Library::strengths();
    // Copies the first four strengths, so the list must hold at least four. The round brackets
    // matter: with braces the deduced type would be a vector holding the two iterators instead of
    // the strengths.
    const auto firstFour = [&strengths] { return std::vector(strengths.begin(), strengths.begin() + 4); };

    const QString duotone = QStringLiteral("Duotone");
    for (const Duotone& p : duotones)
        b.add(duotone, w(p.word), {layer("duotone", {{"h1", p.dark}, {"h2", p.light}})});

    const QString bw = QStringLiteral("Black & White");
    for (const Mono& m : monos)
        b.add(bw, w(m.name), {layer("mono", {{"r", m.r}, {"g", m.g}, {"b", m.b}, {"c", m.c}})});
    addRows(b, bw, bwFixed);

    // Each blur engine at every strength: its first parameter at the default times the factor. An
    // engine the catalogue lacks gives no presets.
    const QString blur = QStringLiteral("Blur");
    for (const char* id : blurEngines) {
        // The null test has to come before the look at params, and the empty test before front(),
        // which is undefined on an empty list.
        const Engine* engine = Engines::find(id);
        if (!engine || engine->params.empty())
            continue;
        // Only the first parameter is scaled, so reordering an engine's params changes which
        // setting these presets vary. With a default of 10, a factor of 1.5 would give 15.
        const ParamDescriptor& first = engine->params.front();
        for (const auto& s : strengths)
            b.add(blur, QString::fromStdString(engine->name) + u' ' + w(s.word),
                {layer(id, {{first.key, first.def * s.factor}})});
    }
    for (const Word& d : motionDirections)
        for (const auto& s : firstFour())
            b.add(blur, QStringLiteral("Motion Blur ") + w(d.word) + u' ' + w(s.word),
                {layer("motionblur", {{"r", s.factor * 25}, {"a", d.value}})});
    for (const auto& s : strengths)
        b.add(blur, QStringLiteral("Zoom Blur ") + w(s.word), {layer("zoomblur", {{"amt", s.factor * 18}})});
    for (const Word& t : tiltShifts)
        b.add(blur, QStringLiteral("Tilt-Shift ") + w(t.word),
            {layer("tiltshift", {{"band", t.value}, {"r", 16}}), layer("basic", {{"s", 1.25}})});

    const QString stylize = QStringLiteral("Stylize");
    // The radius grows with the strength but is capped: a factor of 1 gives 1.3 * 14 = 18.2, and
    // from 1.7 upwards it stays at 2 * 14 = 28. The intensity has no such cap.
    for (const auto& s : strengths)
        b.add(stylize, QStringLiteral("Bloom ") + w(s.word),
            {layer("bloom", {{"i", s.factor * 0.5}, {"r", std::min(s.factor + 0.3, 2.0) * 14}})});
    for (const auto& s : strengths)
        b.add(
            stylize, QStringLiteral("Dreamy Gloom ") + w(s.word), {layer("gloom", {{"i", s.factor * 0.5}})});

    // The white rows keep hue 0 and lose their colour (no saturation, no tint).
    const QString glow = QStringLiteral("Glow");
    for (const Word& c : blurGlowColours) {
        // Wrapping both sides in QLatin1String compares the characters; comparing the bare
        // pointers would compare addresses.
        const bool white = QLatin1String(c.word) == QLatin1String("White");
        const QString word = w(c.word);
        b.add(glow, word + QStringLiteral(" Glow"),
            {layer("glow", {{"th", 0.62}, {"r", 24}, {"i", 1.2}, {"h", c.value}, {"sat", white ? 0 : 0.9}})});
        b.add(glow, word + QStringLiteral(" Glow Soft"),
            {layer("glow", {{"th", 0.5}, {"r", 45}, {"i", 0.8}, {"h", c.value}, {"sat", white ? 0 : 0.7}})});
        // The colour is set by the tint layer here, since this glow is given no hue. For White the
        // tint stays in the chain with an amount of 0.
        b.add(glow, word + QStringLiteral(" Neon Edges"),
            {layer("edges", {{"i", 8}, {"mix", 0.4}}),
                layer("tint", {{"h", c.value}, {"amt", white ? 0 : 0.6}}),
                layer("glow", {{"th", 0.3}, {"r", 18}, {"i", 1.4}})});
    }

    for (const auto& s : strengths)
        b.add(stylize, QStringLiteral("Sharpen ") + w(s.word), {layer("sharpen", {{"s", s.factor * 0.5}})});
    addRows(b, stylize, stylizeFixed);
    for (const Word& c : cellSizes) {
        const QString word = w(c.word);
        b.add(stylize, QStringLiteral("Crystallize ") + word, {layer("crystal", {{"r", c.value}})});
        b.add(stylize, QStringLiteral("Pixelate ") + word, {layer("pixel", {{"s", c.value * 0.9}})});
        b.add(stylize, QStringLiteral("Hex Mosaic ") + word, {layer("hexpixel", {{"s", c.value}})});
        b.add(stylize, QStringLiteral("Pointillism ") + word, {layer("pointil", {{"r", c.value * 0.45}})});
    }
    // The levels 5 and 7 are absent because motionPrintAndTints adds them under the same category
    // and name pattern; adding them here would give duplicate names.
    for (double n : posterLevels)
        b.add(stylize, QStringLiteral("Posterize ") + whole(n) + QStringLiteral(" Levels"),
            {layer("poster", {{"lv", n}})});
    for (const Word& t : thresholds)
        b.add(stylize, QStringLiteral("Threshold ") + w(t.word), {layer("threshold", {{"th", t.value}})});
    for (const Word& e : embosses)
        b.add(stylize, QStringLiteral("Emboss ") + w(e.word), {layer("emboss", {{"s", e.value}})});
    for (const Word& g : games) {
        const QString name = w(g.word);
        b.add(stylize, name,
            {layer("pixel", {{"s", g.value}}), layer("poster", {{"lv", name.startsWith(u'8') ? 4.0 : 8.0}}),
                layer("basic", {{"s", 1.3}})});
    }

    const QString kaleidoscope = QStringLiteral("Kaleidoscope");
    for (double n : segments) {
        b.add(kaleidoscope, QStringLiteral("Kaleidoscope ") + whole(n), {layer("kaleido", {{"n", n}})});
        b.add(kaleidoscope, QStringLiteral("Spinning Kaleidoscope ") + whole(n),
            {layer("kaleido", {{"n", n}, {"spin", 25}})});
    }
    addRows(b, kaleidoscope, mirrors);
    // One number sets both sides of the wall, so 3 is shown as 3×3. The 6×6 wall is added by
    // filmStocks, under Distort.
    for (double n : wallSizes)
        b.add(kaleidoscope, QStringLiteral("Video Wall ") + whole(n) + QChar(0x00D7) + whole(n),
            {layer("tile", {{"n", n}})});

    for (const VignetteRow& v : vignettes)
        b.add(QStringLiteral("Vignette"), QStringLiteral("Vignette ") + w(v.word),
            {layer("vignette", {{"i", v.darkness}, {"r", v.size}})});
}

} // namespace tx::Catalogue
