#include "effects/engines.h"

#include "effects/catalogue_index.h"

namespace tx {

namespace {
const std::vector<Engine>& none()
{
    static const std::vector<Engine> empty;
    return empty;
}
} // namespace

const std::vector<Engine>& Engines::color()
{
    static const std::vector<Engine> list = makeColorEngines();
    return list;
}

const std::vector<Engine>& Engines::blur()
{
    static const std::vector<Engine> list = makeBlurEngines();
    return list;
}

const std::vector<Engine>& Engines::stylize()
{
    static const std::vector<Engine> list = makeStylizeEngines();
    return list;
}

const std::vector<Engine>& Engines::distort()
{
    static const std::vector<Engine> list = makeDistortEngines();
    return list;
}

const std::vector<Engine>& Engines::glitch()
{
    static const std::vector<Engine> list = makeGlitchEngines();
    return list;
}

const std::vector<Engine>& Engines::light()
{
    static const std::vector<Engine> list = makeLightEngines();
    return list;
}

const std::vector<Engine>& Engines::film()
{
    static const std::vector<Engine> list = makeFilmEngines();
    return list;
}

const std::vector<Engine>& Engines::motion()
{
    static const std::vector<Engine> list = makeMotionEngines();
    return list;
}

const std::vector<Engine>& Engines::print()
{
    static const std::vector<Engine> list = makePrintEngines();
    return list;
}

// Built with the look tools.
const std::vector<Engine>& Engines::lookA()
{
    return none();
}

const std::vector<Engine>& Engines::all()
{
    static const std::vector<Engine> list = [] {
        std::vector<Engine> v;
        for (const auto* part : {&color(), &blur(), &stylize(), &distort(), &glitch(), &light(), &film(),
                 &motion(), &print(), &lookA()})
            v.insert(v.end(), part->begin(), part->end());
        return v;
    }();
    return list;
}

const std::unordered_map<std::string, const Engine*>& Engines::byID()
{
    static const std::unordered_map<std::string, const Engine*> map = indexByID(all(), "Engines");
    return map;
}

const Engine* Engines::find(std::string_view id)
{
    return findByID(byID(), id);
}

const std::set<std::string, std::less<>>& Engines::fullFrameIDs()
{
    static const std::set<std::string, std::less<>> ids {"blurfill"};
    return ids;
}

} // namespace tx
