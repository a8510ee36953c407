// Weather, time of day, horror, neon, toy towns, TV looks, more social looks and the scope genres.
#include "presets/catalogue/builders.h"

namespace tx::Catalogue {

namespace {

// The value becomes hi of the splittone layer. No word here is also in neonShadows, so all 4 x 3 =
// 12 pairs become presets.
const Word neonHighlights[] = {{"Pink", 325}, {"Cyan", 185}, {"Purple", 275}, {"Lime", 95}};
// The value becomes sh of the splittone layer, and the word stands second in the name.
const Word neonShadows[] = {{"Blue", 225}, {"Orange", 25}, {"Yellow", 58}};
// The word is the whole preset name and the value is the pos of its tiltshift layer.
const Word toyTowns[]
    = {{"Toy Town", 0.5}, {"Toy Town High", 0.65}, {"Toy Town Low", 0.35}, {"Model Railway", 0.45}};

// The texts follow the grammar of recipe(): " + " between layers, commas between the parameters of
// one layer.
const Row weather[] = {
    {"Fog", "fade(black=0.25, white=0.92) + gauss(r=2.5) + basic(s=0.6)"},
    {"Morning Haze", "fade(black=0.15) + temp(k=6000) + bloom(r=25, i=0.4)"},
    {"Heat Wave", "temp(k=4000) + wave(amp=2.5, freq=0.05, speed=7) + halation(i=0.4)"},
    {"Snow Glow", "temp(k=9000) + exposure(ev=0.4) + bloom(r=30, i=0.5)"},
    {"Storm", "exposure(ev=-0.5) + basic(s=0.5, c=1.35) + temp(k=8500) + vignette(i=1.4)"},
    {"Lightning", "strobe(rate=2, amt=0.6) + temp(k=9500) + basic(c=1.3)"},
    {"Smog", "tint(h=50, amt=0.25) + fade(black=0.15) + basic(s=0.6)"},
    {"After Rain", "vibrance(a=0.4) + basic(c=1.15) + temp(k=7000) + sharpen(s=0.5)"},
};

// "Dawn" reads as three layers: temp with k 7800 and tint 12, exposure with ev -0.2, and fade with
// black 0.06. The comma inside the brackets doesn't start a new layer.
const Row timeOfDay[] = {
    {"Dawn", "temp(k=7800, tint=12) + exposure(ev=-0.2) + fade(black=0.06)"},
    {"Morning", "temp(k=6000) + exposure(ev=0.15) + vibrance(a=0.2)"},
    {"High Noon", "basic(c=1.25) + exposure(ev=0.2) + temp(k=6500)"},
    {"Afternoon", "temp(k=5500) + vibrance(a=0.25)"},
    {"Golden Hour Deep", "temp(k=3900) + halation(i=0.5) + vibrance(a=0.3) + sunbeams(str=0.3, h=35)"},
    {"Blue Hour", "temp(k=10000) + exposure(ev=-0.3) + basic(s=0.9)"},
    {"Dusk", "splittone(sh=250, hi=25, amt=0.45) + exposure(ev=-0.3)"},
    {"Midnight", "exposure(ev=-1) + temp(k=9500) + vignette(i=1.4)"},
};

// The bare "mono" in "Ghost Glow" gives no values, so that layer takes the engine's defaults for
// all its parameters when the preset is applied.
const Row horror[] = {
    {"Haunted", "mono(c=1.3) + tint(h=180, amt=0.2) + flicker(amt=0.3) + vignette(i=2)"},
    {"Possessed", "basic(s=0.4, c=1.5) + rgbsplit(amt=5, jitter=0.7) + vignette(i=1.6)"},
    {"Found Footage", "noise(amt=0.25) + shake(amt=6, speed=10) + vhs(amt=0.3) + exposure(ev=-0.4)"},
    {"Blood Moon", "tint(h=0, amt=0.55) + exposure(ev=-0.6) + vignette(i=1.8)"},
    {"Asylum", "tint(h=100, amt=0.25) + basic(s=0.4) + flicker(amt=0.4) + grain(amt=0.3)"},
    {"Ghost Glow", "mono + glow(th=0.4, r=40, i=1.5, h=190, sat=0.4)"},
    {"Nightmare", "twirl(a=1, anim=1) + basic(s=0.5, c=1.3) + vignette(i=2)"},
    {"Creature Cam", "thermal(mix=0.8) + noise(amt=0.2) + scan(sp=3)"},
    {"Cursed Tape", "vhs(amt=0.7) + mono(c=1.2) + datamelt(amt=10)"},
    {"Graveyard", "fade(black=0.2) + temp(k=9000) + basic(s=0.3) + gauss(r=1.5)"},
};

// The order of keys within one pair of brackets has no effect, because values are looked up by
// key: "basic(c=1.15, s=1.2)" and "basic(s=1.2, c=1.15)" mean the same. The order of the layers
// does count, as the effects are made in that order.
const Row tvLooks[] = {
    {"Sports Broadcast", "basic(c=1.15, s=1.2) + sharpen(s=0.8)"},
    {"News Desk", "temp(k=6300) + basic(c=1.05) + sharpen(s=0.4)"},
    {"Reality TV", "vibrance(a=0.4) + basic(c=1.15) + vignette(i=0.4)"},
    {"Cooking Show", "temp(k=5300) + vibrance(a=0.45) + bloom(r=12, i=0.2)"},
    {"Late Night", "temp(k=4800) + basic(c=1.2) + vignette(i=0.9)"},
    {"Infomercial", "exposure(ev=0.3) + basic(s=1.3) + bloom(r=15, i=0.35)"},
    {"Public Access", "vhs(amt=0.25) + basic(s=0.8) + noise(amt=0.1)"},
    {"Game Show", "vibrance(a=0.6) + glow(th=0.6, i=0.7) + basic(c=1.15)"},
};

// A name that "Social & Music" already holds would still be added, but with "-2" at the end of its
// identifier, so a new row needs a name of its own.
const Row moreSocial[] = {
    {"Moody Brown", "temp(k=4700) + basic(s=0.7, c=1.15) + fade(black=0.08)"},
    {"Clean White", "exposure(ev=0.4) + basic(s=0.8, c=0.9) + temp(k=6800)"},
    {"Dark Academia", "temp(k=4500) + basic(s=0.6, c=1.2) + vignette(i=1.2) + grain(amt=0.15)"},
    {"Cottagecore", "temp(k=5400) + fade(black=0.1) + vibrance(a=0.2) + bloom(r=20, i=0.3)"},
    {"Y2K Chrome", "splittone(sh=210, hi=300, amt=0.4) + bloom(r=18, i=0.4) + basic(c=1.2)"},
    {"Pastel Dream", "fade(black=0.15, white=0.95) + vibrance(a=0.3) + tint(h=320, amt=0.1)"},
    {"Teal Ocean", "selective(hue=185, w=40) + vibrance(a=0.3)"},
    {"Orange Pop", "selective(hue=28, w=35) + basic(c=1.2)"},
    {"Black Gold", "selective(hue=45, w=30) + exposure(ev=-0.3) + basic(c=1.35)"},
    {"Street Night", "temp(k=7800) + glow(th=0.5, r=25, i=1, h=30, sat=0.7) + basic(c=1.2)"},
    {"Festival", "vibrance(a=0.6) + leak(h=20, i=0.5) + bloom(r=20, i=0.3)"},
    {"Skate Video", "vhs(amt=0.2) + basic(c=1.25) + rgbsplit(amt=3) + letterbox(ratio=1.85)"},
    {"Car Meet", "basic(c=1.3, s=1.2) + sharpen(s=0.8) + vignette(i=1)"},
    {"Gym Grind", "basic(s=0.5, c=1.45) + sharpen(s=1) + vignette(i=1.2)"},
    {"Beach Day", "temp(k=5600) + vibrance(a=0.5) + exposure(ev=0.2)"},
    {"Coffee Shop", "temp(k=4600) + fade(black=0.08) + basic(s=0.85) + vignette(i=0.6)"},
    {"Rooftop Night", "temp(k=8500) + bloom(r=22, i=0.4) + basic(c=1.15)"},
    {"Lowrider", "temp(k=4200) + basic(s=1.3, c=1.2) + halation(i=0.4) + grain(amt=0.12)"},
    {"Studio Session", "temp(k=4300) + glow(th=0.55, r=25, i=0.8, h=280, sat=0.5) + vignette(i=1.2)"},
    {"Album Cover", "basic(c=1.3, s=1.1) + vignette(i=1.4) + grain(amt=0.15) + sharpen(s=0.5)"},
};

} // namespace

// The order of the calls here is the order of the presets in the catalogue, and a category seen
// for the first time takes its place in the category list from it. The scope versions come last
// and read the genre table through genres(), which parses it if nothing has yet.
void weatherAndScopes(Library::Builder& b)
{
    addRows(b, QStringLiteral("Weather"), weather);
    addRows(b, QStringLiteral("Time of Day"), timeOfDay);
    addRows(b, QStringLiteral("Horror"), horror);

    // The highlight colour comes first in the name and sets hi; a pair of equal words is skipped.
    for (const Word& hi : neonHighlights)
        for (const Word& sh : neonShadows) {
            // Wrapped in QLatin1String the words are compared as text; two plain character
            // pointers would be compared by address.
            if (QLatin1String(hi.word) == QLatin1String(sh.word))
                continue;
            // Pink 325 with Blue 225 gives "Neon Pink / Blue" with sh 225 and hi 325, under the
            // identifier "neon.neon-pink-/-blue". Blanks become hyphens and the slash stays.
            b.add(QStringLiteral("Neon"),
                QStringLiteral("Neon ") + w(hi.word) + QStringLiteral(" / ") + w(sh.word),
                {layer("splittone", {{"sh", sh.value}, {"hi", hi.value}, {"amt", 0.55}}),
                    layer("glow", {{"th", 0.45}, {"r", 32}, {"i", 1.3}}),
                    layer("basic", {{"c", 1.15}, {"s", 1.3}})});
        }

    // These go into "Blur", so their names must differ from others there to keep a plain
    // identifier. "Toy Town High" gives pos 0.65 under "blur.toy-town-high"; band, r and the basic
    // layer are the same for all four.
    for (const Word& t : toyTowns)
        b.add(QStringLiteral("Blur"), w(t.word),
            {layer("tiltshift", {{"pos", t.value}, {"band", 0.12}, {"r", 22}}),
                layer("basic", {{"s", 1.5}, {"c", 1.15}})});

    addRows(b, QStringLiteral("TV Looks"), tvLooks);
    addRows(b, QStringLiteral("Social & Music"), moreSocial);

    // A genre that has a letterbox already keeps it under the added one.
    for (const Look& genre : genres()) {
        // A copy, because genres() hands out one shared constant list that other readers see too.
        std::vector<PresetLayer> layers = genre.layers;
        // "Heist Teal" ends up with four layers: splittone, basic, its own letterbox at 2 and this
        // one at 2.39.
        layers.push_back(layer("letterbox", {{"ratio", 2.39}}));
        // The suffix keeps the identifier apart from that of the plain genre:
        // "movie-genres.heist-teal-scope" against "movie-genres.heist-teal".
        b.add(QStringLiteral("Movie Genres"), genre.name + QStringLiteral(" Scope"), std::move(layers));
    }
}

} // namespace tx::Catalogue
