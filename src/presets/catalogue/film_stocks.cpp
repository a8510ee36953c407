// The film stocks, more duotones, glows, vignettes, distortions, blurs and stylize looks.
#include "presets/catalogue/builders.h"

namespace tx::Catalogue {

namespace {

// Adds ready-made film stocks and then further presets built from the tables here, through
// filmStocks. Each loop joins a table word to a fixed prefix or suffix for the name and copies or
// scales the row's numbers into layer parameters. Several categories, such as Duotone, Glow and
// Blur, are also filled by duotonesAndBlurs, so new names should be checked against both
// functions. Point rows carry two numbers whose meaning depends on the loop that reads them.
const Duotone duotonePairs[] = {{"Teal Blush", 180, 330}, {"Jade Gold", 160, 48}, {"Wine Teal", 340, 180},
    {"Navy Lime", 225, 85}, {"Purple Cyan", 280, 185}, {"Emerald Pink", 145, 330},
    {"Sapphire Rose", 235, 350}, {"Mauve Mint", 320, 155}, {"Pine Coral", 150, 8}, {"Royal Sky", 260, 200},
    {"Ruby Aqua", 350, 170}, {"Moss Cream", 95, 45}, {"Orchid Lime", 300, 85}, {"Slate Pink", 210, 325},
    {"Arctic Fire", 195, 10}, {"Toxic Purple", 95, 285}};
const Word glowColours[]
    = {{"Red", 0}, {"Orange", 25}, {"Gold", 45}, {"Yellow", 58}, {"Lime", 90}, {"Green", 125}, {"Mint", 155},
        {"Cyan", 185}, {"Blue", 220}, {"Purple", 270}, {"Pink", 320}, {"White", 0}};
// The values go unchanged to lens, torus and splash, but are halved for the hole engine, so Large
// is 0.4 for a Glass Lens and 0.2 for a Black Hole.
const Word lensSizes[] = {{"Small", 0.15}, {"Medium", 0.25}, {"Large", 0.4}};

struct Zoom {
    const char* word;
    double zoom;
    double speed;
};
// The speed becomes the anim setting, and its sign gives the direction: Reverse is the one row
// below zero. Deep differs from Classic in zoom alone.
const Zoom infiniteZooms[]
    = {{"Classic", 1, 0.2}, {"Slow", 1, 0.08}, {"Fast", 1, 0.6}, {"Deep", 2, 0.2}, {"Reverse", 1, -0.3}};
// These words are the whole preset name, with no prefix added, so each has to make sense by
// itself.
const Word stretches[]
    = {{"Squeeze", 0.75}, {"Anamorphic Desqueeze", 1.33}, {"2x Desqueeze", 2}, {"Wide Stretch", 1.6}};
const Word motionAngles[] = {{"Diagonal Back", 135}, {"Steep", 70}, {"Shallow", 20}};

// Each centre lies a quarter of the way in from one side. Top has y 0.75 and Bottom 0.25, so y
// grows upwards.
const Point zoomCentres[]
    = {{"Left", 0.25, 0.5}, {"Right", 0.75, 0.5}, {"Top", 0.5, 0.75}, {"Bottom", 0.5, 0.25}};
// Point is reused with another meaning: x is the position of the sharp band and y its width. Soft
// Band therefore sits in the middle at 0.5 with a width of 0.4.
const Point tiltFocus[] = {{"Focus Top", 0.7, 0.2}, {"Focus Bottom", 0.3, 0.2}, {"Soft Band", 0.5, 0.4}};
const double edgeIntensities[] = {2, 6, 12};

} // namespace

void filmStocks(Library::Builder& b)
{
    const auto& strengths = Library::strengths();

    // The stocks arrive with their names and layers already built, so they are passed on without
    // w() or layer().
    for (const Look& stock : stocks1())
        b.add(QStringLiteral("Film Stocks"), stock.name, stock.layers);

    const QString duotone = QStringLiteral("Duotone");
    for (const Duotone& p : duotonePairs) {
        const QString name = QStringLiteral("Duotone ") + w(p.word);
        b.add(duotone, name, {layer("duotone", {{"h1", p.dark}, {"h2", p.light}, {"mix", 1}})});
        // Same hues as the full version, with mix halved from 1 to 0.5. Both set mix explicitly
        // and so don't depend on the engine's default.
        b.add(duotone, name + QStringLiteral(" Soft"),
            {layer("duotone", {{"h1", p.dark}, {"h2", p.light}, {"mix", 0.5}})});
    }

    const QString glow = QStringLiteral("Glow");
    for (const Word& c : glowColours) {
        // White has hue 0 like Red, so only the zero saturation tells the two rows apart.
        const double sat = QLatin1String(c.word) == QLatin1String("White") ? 0 : 0.85;
        const QString word = w(c.word);
        // Across the three variants the threshold falls from 0.6 to 0.3 while the radius goes from
        // 18 to 50 and the intensity from 0.8 to 2.4, so they must be tuned together to keep the
        // steps even.
        b.add(glow, word + QStringLiteral(" Soft Glow"),
            {layer("glow", {{"th", 0.6}, {"r", 18}, {"i", 0.8}, {"h", c.value}, {"sat", sat}})});
        b.add(glow, word + QStringLiteral(" Neon Glow"),
            {layer("glow", {{"th", 0.45}, {"r", 30}, {"i", 1.6}, {"h", c.value}, {"sat", sat}})});
        b.add(glow, word + QStringLiteral(" Blaze"),
            {layer("glow", {{"th", 0.3}, {"r", 50}, {"i", 2.4}, {"h", c.value}, {"sat", sat}})});
    }

    const QString vignette = QStringLiteral("Vignette");
    for (const auto& s : strengths) {
        // The wide and tight versions share one intensity, 0.6 times the factor, and differ in r
        // alone.
        b.add(vignette, QStringLiteral("Wide Vignette ") + w(s.word),
            {layer("vignette", {{"i", s.factor * 0.6}, {"r", 1.7}})});
        b.add(vignette, QStringLiteral("Tight Vignette ") + w(s.word),
            {layer("vignette", {{"i", s.factor * 0.6}, {"r", 0.5}})});
    }

    const QString distort = QStringLiteral("Distort");
    // Indexes the strengths directly, so the list needs at least four entries; later entries give
    // no Distort presets.
    for (size_t i = 0; i < 4; ++i) {
        const QString word = w(strengths[i].word);
        const double f = strengths[i].factor;
        // The negative multiplier is what makes a dent out of the bulge engine: a factor of 1
        // gives -0.25.
        b.add(distort, QStringLiteral("Dent ") + word, {layer("bulge", {{"s", f * -0.25}, {"r", 0.6}})});
        b.add(distort, QStringLiteral("Twirl ") + word, {layer("twirl", {{"a", f * 2}})});
        // The same product sets both the starting twist and anim, so a stronger preset also has a
        // larger anim value; a factor of 2 gives 3 for both.
        b.add(distort, QStringLiteral("Twirl Spin ") + word,
            {layer("twirl", {{"a", f * 1.5}, {"anim", f * 1.5}})});
        b.add(distort, QStringLiteral("Vortex ") + word, {layer("vortex", {{"a", f * 80}})});
        b.add(distort, QStringLiteral("Ripple ") + word, {layer("ripple", {{"s", f * 6}})});
    }
    for (const Word& l : lensSizes) {
        const QString word = w(l.word);
        b.add(distort, QStringLiteral("Glass Lens ") + word, {layer("lens", {{"r", l.value}})});
        b.add(distort, QStringLiteral("Glass Ring ") + word, {layer("torus", {{"r", l.value}})});
        b.add(distort, QStringLiteral("Light Splash ") + word, {layer("splash", {{"r", l.value}})});
        b.add(distort, QStringLiteral("Black Hole ") + word, {layer("hole", {{"r", l.value * 0.5}})});
    }
    for (const Zoom& z : infiniteZooms)
        b.add(distort, QStringLiteral("Infinite Zoom ") + w(z.word),
            {layer("droste", {{"zoom", z.zoom}, {"anim", z.speed}})});
    for (const Word& s : stretches)
        b.add(distort, w(s.word), {layer("stretch", {{"x", s.value}})});
    b.add(distort, QStringLiteral("Video Wall ") + whole(6) + QChar(0x00D7) + whole(6),
        {layer("tile", {{"n", 6}})});

    const QString blur = QStringLiteral("Blur");
    for (const Word& a : motionAngles) {
        const QString name = QStringLiteral("Motion Blur ") + w(a.word);
        b.add(blur, name, {layer("motionblur", {{"r", 20}, {"a", a.value}})});
        b.add(blur, name + QStringLiteral(" Heavy"), {layer("motionblur", {{"r", 55}, {"a", a.value}})});
    }
    for (const Point& c : zoomCentres)
        b.add(blur, QStringLiteral("Zoom Blur ") + w(c.word),
            {layer("zoomblur", {{"amt", 15}, {"x", c.x}, {"y", c.y}})});
    for (const Point& t : tiltFocus)
        b.add(blur, QStringLiteral("Tilt Shift ") + w(t.word),
            {layer("tiltshift", {{"r", 16}, {"pos", t.x}, {"band", t.y}})});

    const QString stylize = QStringLiteral("Stylize");
    for (double n : edgeIntensities) {
        b.add(stylize, QStringLiteral("Edges ") + whole(n), {layer("edges", {{"i", n}})});
        b.add(stylize, QStringLiteral("Edges On Image ") + whole(n),
            {layer("edges", {{"i", n}, {"mix", 0.5}})});
    }
    b.add(stylize, QStringLiteral("Half Invert"), {layer("invert", {{"mix", 0.5}})});
    b.add(stylize, QStringLiteral("Thermal Blend"), {layer("thermal", {{"mix", 0.5}})});
}

} // namespace tx::Catalogue
