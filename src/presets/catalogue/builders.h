// The catalogue builders of the preset library, run in this order by Library::build(): colourLooks …
// cameraAndCinema, weatherAndScopes, adjustPresets, then the look tools' presets. Each adds its presets
// through the builder; the catalogue order is the order of the add calls. Fixed rows are written as recipes
// ("splittone(sh=190, hi=32, amt=0.4) + curve(amt=0.1)"); rows made from tables are computed by
// the builders' loops, with the values as the exact double products of their factors.
#pragma once

#include "presets/library.h"

#include <string_view>

namespace tx::Catalogue {

// The layers of a recipe: engine identifiers joined by " + ", each with its values in
// parentheses as key=value pairs, or bare for an empty parameter set. Numbers are read in the C
// locale. A malformed recipe is a programming error and stops the program.
std::vector<PresetLayer> recipe(std::string_view text);
// One layer from its engine and values.
PresetLayer layer(std::string engine, ParamValues params = {});

// A named row of layers (the film stock and movie genre tables).
struct Look {
    QString name;
    std::vector<PresetLayer> layers;
};
// The 30 film stocks, read by filmStocks and cameraAndCinema.
const std::vector<Look>& stocks1();
// The 20 movie genres, read by cameraAndCinema and weatherAndScopes.
const std::vector<Look>& genres();

void colourLooks(Library::Builder& b);
void duotonesAndBlurs(Library::Builder& b);
void distortionsAndGlitches(Library::Builder& b);
void motionPrintAndTints(Library::Builder& b);
void filmStocks(Library::Builder& b);
void lightAndTones(Library::Builder& b);
void cameraAndCinema(Library::Builder& b);
void weatherAndScopes(Library::Builder& b);
void adjustPresets(Library::Builder& b);
// The look tools' 15 presets ("Retouch" and "Frame"), through the builder's add operation.
void registerLookPresets(const Library::Add& add);

// Adds every row of a fixed (name, recipe) table under one category.
struct Row {
    const char* name;
    const char* recipe;
};
template <size_t N> void addRows(Library::Builder& b, const QString& category, const Row (&rows)[N])
{
    for (const Row& r : rows)
        b.add(category, QString::fromUtf8(r.name), recipe(r.recipe));
}

// The rows of the builders' tables: a word of the preset name with one value, with a point, or
// with a dark and a light hue.
struct Word {
    const char* word;
    double value;
};
struct Point {
    const char* word;
    double x;
    double y;
};
struct Duotone {
    const char* word;
    double dark;
    double light;
};

// The colour temperatures of the grade tables (camera and cinema, motion, print and tints).
inline constexpr Word gradeTemperatures[]
    = {{"Tungsten", 3200}, {"Warm", 4800}, {"Daylight", 6500}, {"Overcast", 8000}, {"Shade", 9800}};

// A table's word as the preset name's text.
inline QString w(const char* text)
{
    return QString::fromUtf8(text);
}

// "Posterize " + 5 + " Levels": whole numbers print without decimals.
inline QString whole(double n)
{
    return QString::number(qint64(n));
}

} // namespace tx::Catalogue
