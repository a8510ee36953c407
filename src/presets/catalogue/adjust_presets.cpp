// One "Adjust" preset per colour engine, at its defaults, named after the engine.
#include "presets/catalogue/builders.h"

#include "effects/engines.h"

namespace tx::Catalogue {

namespace {

// Colour engines without an adjustment preset of their own.
const char* const excluded[] = {"photofx"};

bool isExcluded(const std::string& id)
{
    for (const char* e : excluded)
        if (id == e)
            return true;
    return false;
}

} // namespace

void adjustPresets(Library::Builder& b)
{
    for (const Engine& engine : Engines::color())
        if (!isExcluded(engine.id))
            b.add(QStringLiteral("Adjust"), QString::fromStdString(engine.name), {layer(engine.id)});
}

} // namespace tx::Catalogue
