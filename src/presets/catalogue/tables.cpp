// The film stock and movie genre tables, each read by two builders.
#include "presets/catalogue/builders.h"

namespace tx::Catalogue {

namespace {

// Each row is a look's name and its recipe, which is parsed at run time: a syntax error in one row
// aborts the program at the first call of stocks1(), whichever look was wanted. A misspelt engine
// or key passes the parser, and Preset::instances() then leaves that layer or value out.
// "Cyanotype" gives two layers, mono without values and tint with h 210 and amt 0.8. The two
// literals of "Expired Film" are joined by the compiler, so the parser sees one text.
const Row stockRows[] = {
    {"Kodachrome 64", "basic(s=1.25, c=1.15) + temp(k=5800) + curve(amt=0.1)"},
    {"Ektachrome", "temp(k=7200) + basic(s=1.2, c=1.1) + lgg(lb=0.03)"},
    {"Portra 400", "temp(k=5600, tint=6) + basic(s=0.85) + fade(black=0.05, white=0.97) + grain(amt=0.1)"},
    {"Portra 800", "temp(k=5400, tint=8) + basic(s=0.9) + fade(black=0.06) + grain(amt=0.18)"},
    {"Fuji Velvia", "basic(s=1.6, c=1.25) + vibrance(a=0.4)"},
    {"Fuji Provia", "basic(s=1.25, c=1.12) + temp(k=6900)"},
    {"Fuji Superia", "splittone(sh=150, hi=45, amt=0.2) + basic(s=1.1) + grain(amt=0.15)"},
    {"Fuji Pro 400H", "temp(k=6800) + splittone(sh=160, hi=30, amt=0.18) + fade(black=0.07) + basic(s=0.85)"},
    {"Cinestill 800T", "temp(k=8200) + halation(i=0.9, r=24) + grain(amt=0.2) + basic(c=1.1)"},
    {"Cinestill 50D", "temp(k=6200) + halation(i=0.5) + basic(s=1.1)"},
    {"Ektar 100", "basic(s=1.45, c=1.2) + temp(k=6100)"},
    {"Gold 200", "temp(k=4900) + basic(s=1.15) + fade(black=0.05) + grain(amt=0.15)"},
    {"Ultramax 400", "temp(k=5100) + basic(s=1.2, c=1.1) + grain(amt=0.2)"},
    {"Tri-X 400", "mono(c=1.35) + grain(amt=0.3)"},
    {"HP5 Plus", "mono(c=1.2) + grain(amt=0.28) + fade(black=0.04)"},
    {"Delta 3200", "mono(c=1.5) + grain(amt=0.55, size=2)"},
    {"T-Max 100", "mono(c=1.15) + sharpen(s=0.6)"},
    {"Ilford Pan F", "mono(c=1.3) + curve(amt=0.15)"},
    {"Technicolor Two-Strip", "duotone(h1=180, h2=15, mix=0.75) + basic(c=1.15)"},
    {"Technicolor Three-Strip", "basic(s=1.5, c=1.2) + lgg(gr=0.05, lr=0.03) + curve(amt=0.12)"},
    {"Eastman 5219", "temp(k=6000) + lgg(lift=0.02, gain=1.05) + grain(amt=0.12) + curve(amt=0.08)"},
    {"Expired Film",
        "fade(black=0.15, white=0.85) + splittone(sh=300, hi=60, amt=0.35) + grain(amt=0.3) + leak(h=20, "
        "i=0.4)"},
    {"Cross Process", "splittone(sh=170, hi=60, amt=0.5) + basic(s=1.3, c=1.3)"},
    {"Redscale", "tint(h=15, amt=0.75) + basic(c=1.2) + grain(amt=0.2)"},
    {"Polaroid 600", "fade(black=0.1, white=0.92) + temp(k=5300) + tint(h=170, amt=0.08) + vignette(i=0.6)"},
    {"Lomo LC-A", "basic(s=1.5, c=1.35) + vignette(i=1.8, r=0.8) + splittone(sh=220, hi=50, amt=0.2)"},
    {"Holga", "basic(s=1.2, c=1.2) + vignette(i=2.2, r=0.7) + gauss(r=1.5) + leak(h=30, i=0.4)"},
    {"Disposable Camera",
        "exposure(ev=0.3) + basic(s=1.15) + grain(amt=0.3) + vignette(i=0.8) + temp(k=5400)"},
    {"Daguerreotype", "mono(c=1.1) + tint(h=200, amt=0.15) + vignette(i=1.6) + scratch(amt=0.3)"},
    {"Cyanotype", "mono + tint(h=210, amt=0.8)"},
};

// weatherAndScopes() goes through these rows in order and adds a " Scope" preset for each, so
// renaming a row changes that preset's identifier and moving it changes its place in the
// catalogue. Numbers may carry a minus sign, as in "Space Opera" with ev=-0.3, but std::from_chars
// takes no leading plus, so "ev=+0.3" would abort.
const Row genreRows[] = {
    {"Action Blockbuster", "splittone(sh=195, hi=32, amt=0.55) + basic(c=1.3, s=1.1) + sharpen(s=0.7)"},
    {"Sci-Fi Cold",
        "temp(k=9800) + splittone(sh=200, hi=180, amt=0.3) + glow(th=0.6, i=0.6, h=190, sat=0.6)"},
    {"Thriller Green", "tint(h=110, amt=0.18) + basic(s=0.6, c=1.25) + vignette(i=1.3)"},
    {"Romance Soft", "bloom(r=30, i=0.5) + temp(k=5300, tint=10) + fade(black=0.06)"},
    {"Comedy Bright", "exposure(ev=0.3) + vibrance(a=0.5) + basic(c=1.05)"},
    {"War Film", "basic(s=0.35, c=1.4) + temp(k=5800) + grain(amt=0.25) + shake(amt=3)"},
    {"Spaghetti Western", "temp(k=3800) + basic(s=0.8, c=1.35) + grain(amt=0.25) + letterbox(ratio=2.39)"},
    {"Film Noir Color", "basic(s=0.4, c=1.5) + vignette(i=2) + tint(h=200, amt=0.15)"},
    {"Fantasy Glow", "bloom(r=35, i=0.7) + splittone(sh=270, hi=45, amt=0.35) + vibrance(a=0.4)"},
    {"Documentary Natural", "vibrance(a=0.15) + curve(amt=0.05) + sharpen(s=0.3)"},
    {"Zombie Apocalypse", "basic(s=0.3, c=1.3) + tint(h=90, amt=0.2) + grain(amt=0.3) + vignette(i=1.8)"},
    {"Superhero Pop", "basic(s=1.4, c=1.2) + vibrance(a=0.5) + bloom(r=15, i=0.3)"},
    {"Heist Teal", "splittone(sh=185, hi=40, amt=0.45) + basic(s=0.85, c=1.15) + letterbox(ratio=2)"},
    {"Space Opera", "exposure(ev=-0.3) + glow(th=0.5, r=40, i=1.2, h=220, sat=0.5) + letterbox(ratio=2.39)"},
    {"Coming of Age", "temp(k=5200) + fade(black=0.08) + halation(i=0.35) + grain(amt=0.12)"},
    {"Courtroom Drama", "basic(s=0.8, c=1.1) + temp(k=5600) + vignette(i=0.7)"},
    {"Nature Doc", "vibrance(a=0.45) + basic(c=1.1) + sharpen(s=0.5)"},
    {"80s Slasher", "splittone(sh=230, hi=0, amt=0.35) + grain(amt=0.3) + vignette(i=1.5)"},
    {"Kung Fu Classic", "temp(k=4600) + basic(s=1.2, c=1.2) + grain(amt=0.3) + scratch(amt=0.25)"},
    {"Music Biopic", "temp(k=4900) + halation(i=0.5) + fade(black=0.07) + grain(amt=0.18)"},
};

// Taking the array by reference lets the compiler deduce N from the table, so a row can be added
// without keeping a count anywhere.
template <size_t N> std::vector<Look> looksOf(const Row (&rows)[N])
{
    std::vector<Look> out;
    out.reserve(N);
    // Looks keep the order of the rows, and a name may hold any UTF-8 text.
    for (const Row& r : rows)
        out.push_back(Look {QString::fromUtf8(r.name), recipe(r.recipe)});
    return out;
}

} // namespace

const std::vector<Look>& stocks1()
{
    // Parsed at the first call and kept, so later callers share one list and don't parse again.
    // The language makes this initialisation happen once even when threads race for it. A caller
    // that wants other layers must copy them first.
    static const std::vector<Look> list = looksOf(stockRows);
    return list;
}

const std::vector<Look>& genres()
{
    // Built separately from the stock list, so a malformed genre recipe shows up at the first call
    // of this function and not when the stocks are read.
    static const std::vector<Look> list = looksOf(genreRows);
    return list;
}

} // namespace tx::Catalogue
