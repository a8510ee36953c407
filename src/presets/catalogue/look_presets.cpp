// The look tools' presets: ten face retouches and five ways of filling the black bars. Their
// engines come with the look tools; until then applying one adds only the layers whose engines
// exist (the bloom of "Soft Glow").
#include "presets/catalogue/builders.h"

namespace tx::Catalogue {

namespace {

const Row retouch[] = {
    {"Natural", "rt.skin(amt=0.4, tex=0.6, blem=0.4) + rt.eyes(amt=0.3, pop=0.3) + rt.teeth(amt=0.3)"},
    {"Soft Glow", "rt.skin(amt=0.6, tex=0.4, blem=0.5) + rt.eyes(amt=0.35, pop=0.25) + bloom(r=22, i=0.25)"},
    {"Studio Portrait",
        "rt.skin(amt=0.55, tex=0.5, blem=0.6) + rt.eyes(amt=0.5, pop=0.5) + rt.teeth(amt=0.5) + "
        "rt.makeup(lip=0.15, blush=0.15) + rt.slim(amt=0.25)"},
    {"Strong",
        "rt.skin(amt=0.9, tex=0.3, blem=0.9) + rt.eyes(amt=0.6, pop=0.5) + rt.teeth(amt=0.6) + "
        "rt.slim(amt=0.45)"},
    {"Skin Only", "rt.skin(amt=0.5, tex=0.5, blem=0.4)"},
    {"Blemish Fix", "rt.skin(amt=0.15, tex=0.8, blem=1.0)"},
    {"Eyes Only", "rt.eyes(amt=0.6, pop=0.5)"},
    {"Teeth Only", "rt.teeth(amt=0.6)"},
    {"Slim Face", "rt.slim(amt=0.5)"},
    {"Lip & Blush", "rt.makeup(lip=0.35, blush=0.3)"},
};

const Row frame[] = {
    {"Blur Fill", "blurfill(style=0, blur=40, dark=0.3)"},
    {"Blur Fill Dark", "blurfill(style=0, blur=55, dark=0.6, sat=0.7)"},
    {"Blur Fill Bright", "blurfill(style=0, blur=35, dark=0.05, sat=1.1)"},
    {"Mirror Fill", "blurfill(style=1, blur=25, dark=0.25)"},
    {"Colour Fill", "blurfill(style=2, bright=0.12, csat=0)"},
};

} // namespace

void registerLookPresets(const Library::Add& add)
{
    for (const Row& r : retouch)
        add(QStringLiteral("Retouch"), QString::fromUtf8(r.name), recipe(r.recipe));
    for (const Row& r : frame)
        add(QStringLiteral("Frame"), QString::fromUtf8(r.name), recipe(r.recipe));
}

} // namespace tx::Catalogue
