// Distortions, glitches, light effects and film effects.
#include "presets/catalogue/builders.h"

namespace tx::Catalogue {

namespace {

// Presets with one fixed setting, added after the graded families of the category. "lens", "torus"
// and "droste" stand bare, with an empty parameter set, while "Infinite Tunnel Spin" sets rot and
// anim on the same engine as "Infinite Tunnel".
const Row distortFixed[] = {
    {"Spinning Twirl", "twirl(a=1, anim=2)"},
    {"Circle Splash", "splash(r=0.35)"},
    {"Black Hole", "hole(r=0.12)"},
    {"Glass Lens", "lens"},
    {"Torus Lens", "torus"},
    {"Infinite Tunnel", "droste"},
    {"Infinite Tunnel Spin", "droste(rot=30, anim=0.4)"},
    {"Anamorphic Stretch", "stretch(x=1.33)"},
    {"Squash", "stretch(x=0.75)"},
    {"Water Reflection", "mirror(mode=1) + wave(amp=4, freq=0.05, speed=4)"},
    {"Drunk", "wave(amp=14, freq=0.01, speed=1.5) + motionblur(r=10) + rgbsplit(amt=4)"},
};

const Row glitchFixed[] = {
    {"Retro Monitor", "scan(sp=3, s=0.3) + rgbsplit(amt=2) + bulge(s=0.15, r=1.2) + vignette(i=1)"},
    {"Color Static", "noise(amt=0.35, color=1)"},
    {"Surveillance Cam", "mono(c=1.2) + scan(sp=3, s=0.25) + noise(amt=0.2) + vignette(i=1.3)"},
    {"Night Vision",
        "tint(h=115, amt=0.9) + exposure(ev=0.8) + noise(amt=0.25) + scan(sp=3, s=0.15) + vignette(i=1.6)"},
    {"Hologram",
        "tint(h=190, amt=0.7) + scan(sp=4, s=0.4) + glow(th=0.4, i=1, h=190, sat=0.8) + flicker(amt=0.2)"},
};

// Long recipes are split over adjacent literals that join into one string; without the " + "
// before a break, two layers would run together.
const Row filmFixed[] = {
    {"Old Movie",
        "mono(c=1.2) + tint(h=35, amt=0.25) + grain(amt=0.35) + scratch(amt=0.6) + gate(amt=1.5) + "
        "flicker(amt=0.25) + vignette(i=1.5)"},
    {"Silent Film",
        "mono(c=1.4) + grain(amt=0.4) + scratch(amt=0.8) + gate(amt=2.4) + flicker(amt=0.4) + "
        "vignette(i=1.8)"},
    {"Super 8",
        "temp(k=4800) + fade(black=0.08) + grain(amt=0.4, size=2) + gate(amt=2) + vignette(i=1.4) + "
        "halation(i=0.4)"},
    {"16mm Documentary", "grain(amt=0.3) + basic(s=0.85) + gate(amt=1)"},
    {"Vintage 70s", "temp(k=4500) + fade(black=0.1, white=0.92) + basic(s=0.9) + grain(amt=0.25)"},
    {"Cinematic",
        "letterbox(ratio=2.39) + splittone(sh=195, hi=35, amt=0.3) + grain(amt=0.12) + vignette(i=0.6)"},
};

// The hue of each light colour, passed as h to the leak, flare and sunbeams engines, so one
// changed number shifts four presets.
const Word lightColours[]
    = {{"Warm", 28}, {"Gold", 45}, {"Red", 5}, {"Pink", 330}, {"Blue", 215}, {"Teal", 180}};
const Word scanlines[] = {{"Fine", 2.5}, {"TV", 4}, {"Arcade", 6}, {"Wide", 9}};
// The ratio is written twice, as text in most names and as the number used, so both need changing
// together. 16:9 is rounded to 1.78.
const Word letterboxes[] = {{"16:9 Clean", 1.78}, {"Widescreen 1.85", 1.85}, {"Cinema 2.0", 2},
    {"Scope 2.39", 2.39}, {"Ultra 2.76", 2.76}};

} // namespace

// Fills Distort, Glitch, Light and Film one after another. Graded families multiply a base amount
// by a strength's factor and put the strength's word in the name.
void distortionsAndGlitches(Library::Builder& b)
{
    const auto& strengths = Library::strengths();
    // Needs a list of at least four strengths, because an iterator past the end would be undefined
    // behaviour. Of the graded families, Film Grain alone uses the full list.
    const std::vector<Library::Strength> firstFour(strengths.begin(), strengths.begin() + 4);

    const QString distort = QStringLiteral("Distort");
    // The strength is the outer step, so the four effects of one strength stand together, followed
    // by the next strength. A factor of 0.5 would give a fisheye s of 0.15 and a wave amp of 4;
    // the fisheye's r stays 1 throughout.
    for (const auto& s : firstFour) {
        const QString word = w(s.word);
        const double f = s.factor;
        b.add(distort, QStringLiteral("Fisheye ") + word, {layer("bulge", {{"s", f * 0.3}, {"r", 1}})});
        b.add(distort, QStringLiteral("Pinch ") + word, {layer("pinch", {{"s", f * 0.35}})});
        b.add(distort, QStringLiteral("Wave Warp ") + word, {layer("wave", {{"amp", f * 8}})});
        b.add(distort, QStringLiteral("Heat Haze ") + word, {layer("ripple", {{"s", f * 6}})});
    }
    addRows(b, distort, distortFixed);

    const QString glitch = QStringLiteral("Glitch");
    // Seven presets per strength, each with a base of its own because amt is scaled differently
    // from engine to engine: 0.2 for noise, 12 for datamelt. "RGB Jitter" uses the same engine as
    // "RGB Split" with a base of 8 instead of 6 and jitter switched on.
    for (const auto& s : firstFour) {
        const QString word = w(s.word);
        const double f = s.factor;
        b.add(glitch, QStringLiteral("RGB Split ") + word, {layer("rgbsplit", {{"amt", f * 6}})});
        b.add(glitch, QStringLiteral("RGB Jitter ") + word,
            {layer("rgbsplit", {{"amt", f * 8}, {"jitter", 1}})});
        b.add(glitch, QStringLiteral("Digital Glitch ") + word, {layer("blocks", {{"amt", f * 0.25}})});
        b.add(glitch, QStringLiteral("VHS ") + word, {layer("vhs", {{"amt", f * 0.3}})});
        b.add(glitch, QStringLiteral("Static ") + word, {layer("noise", {{"amt", f * 0.2}})});
        b.add(glitch, QStringLiteral("Bad Signal ") + word, {layer("signal", {{"amt", f * 0.3}})});
        b.add(glitch, QStringLiteral("Data Melt ") + word, {layer("datamelt", {{"amt", f * 12}})});
    }
    // Steps by a table of sp values instead of the strengths, so these names end in the table's
    // words.
    for (const Word& s : scanlines)
        b.add(glitch, QStringLiteral("Scanlines ") + w(s.word), {layer("scan", {{"sp", s.value}})});
    addRows(b, glitch, glitchFixed);

    const QString light = QStringLiteral("Light");
    // Four presets per colour, kept together. The strong leak sets i and size explicitly, and the
    // plain one leaves them out.
    for (const Word& c : lightColours) {
        const QString word = w(c.word);
        b.add(light, word + QStringLiteral(" Light Leak"), {layer("leak", {{"h", c.value}})});
        b.add(light, word + QStringLiteral(" Light Leak Strong"),
            {layer("leak", {{"h", c.value}, {"i", 1.2}, {"size", 1}})});
        b.add(light, word + QStringLiteral(" Lens Flare"), {layer("flare", {{"h", c.value}})});
        b.add(light, word + QStringLiteral(" Sun Rays"), {layer("sunbeams", {{"h", c.value}})});
    }
    b.add(light, QStringLiteral("Spotlight Center"), {layer("spot")});
    b.add(light, QStringLiteral("Spotlight Top"), {layer("spot", {{"y", 0.75}})});
    // The base is 0.5, so a factor of 1 would give i = 0.5.
    for (const auto& s : firstFour)
        b.add(light, QStringLiteral("God Rays ") + w(s.word), {layer("godrays", {{"i", s.factor * 0.5}})});
    b.add(light, QStringLiteral("Halation"), {layer("halation")});
    b.add(light, QStringLiteral("Halation Strong"), {layer("halation", {{"i", 1.3}, {"r", 30}})});

    const QString film = QStringLiteral("Film");
    // Runs over the full strengths list, so a strength added to the library gives one more grain
    // preset here, while the firstFour loops stay at four.
    for (const auto& s : strengths)
        b.add(film, QStringLiteral("Film Grain ") + w(s.word), {layer("grain", {{"amt", s.factor * 0.18}})});
    for (const auto& s : firstFour)
        b.add(film, QStringLiteral("Scratches ") + w(s.word), {layer("scratch", {{"amt", s.factor * 0.3}})});
    for (const Word& l : letterboxes)
        b.add(film, QStringLiteral("Letterbox ") + w(l.word), {layer("letterbox", {{"ratio", l.value}})});
    // With a base of 1.2, a factor of 0.5 would give an amt of 0.6.
    for (const auto& s : firstFour)
        b.add(film, QStringLiteral("Gate Weave ") + w(s.word), {layer("gate", {{"amt", s.factor * 1.2}})});
    addRows(b, film, filmFixed);
}

} // namespace tx::Catalogue
