/*
 * Builds the engine catalogues on demand and indexes them. Each category list passes through
 * rendering() and is then held in a function-local static, whose initialisation C++ makes
 * thread-safe. all() joins copies of those lists, byID() points into the joined list, and find()
 * searches that map, so a first lookup builds every catalogue.
 */
#include "effects/engines.h"

#include "effects/blur_fill.h"
#include "effects/catalogue_index.h"

namespace tx {

namespace {
// A catalogue as it is handed out: every engine renders with its parameters limited to its table.
std::vector<Engine> rendering(std::vector<Engine> list)
{
    for (Engine& e : list)
        e = withRenderedParams(std::move(e));
    return list;
}
} // namespace

const std::vector<Engine>& Engines::color()
{
    static const std::vector<Engine> list = rendering(makeColorEngines());
    return list;
}

const std::vector<Engine>& Engines::blur()
{
    static const std::vector<Engine> list = rendering(makeBlurEngines());
    return list;
}

const std::vector<Engine>& Engines::stylize()
{
    static const std::vector<Engine> list = rendering(makeStylizeEngines());
    return list;
}

const std::vector<Engine>& Engines::distort()
{
    static const std::vector<Engine> list = rendering(makeDistortEngines());
    return list;
}

const std::vector<Engine>& Engines::glitch()
{
    static const std::vector<Engine> list = rendering(makeGlitchEngines());
    return list;
}

const std::vector<Engine>& Engines::light()
{
    static const std::vector<Engine> list = rendering(makeLightEngines());
    return list;
}

const std::vector<Engine>& Engines::film()
{
    static const std::vector<Engine> list = rendering(makeFilmEngines());
    return list;
}

const std::vector<Engine>& Engines::motion()
{
    static const std::vector<Engine> list = rendering(makeMotionEngines());
    return list;
}

const std::vector<Engine>& Engines::print()
{
    static const std::vector<Engine> list = rendering(makePrintEngines());
    return list;
}

const std::vector<Engine>& Engines::lookA()
{
    static const std::vector<Engine> list = rendering(makeLookAEngines());
    return list;
}

const std::vector<Engine>& Engines::all()
{
    static const std::vector<Engine> list = [] {
        std::vector<Engine> v;
        // The order here is the catalogue order. The entries are copies, so a pointer from byID()
        // is not the address of the same engine in color() or another category list.
        for (const auto* part : {&color(), &blur(), &stylize(), &distort(), &glitch(), &light(), &film(),
                 &motion(), &print(), &lookA()})
            v.insert(v.end(), part->begin(), part->end());
        return v;
    }();
    return list;
}

const std::unordered_map<std::string, const Engine*>& Engines::byID()
{
    // The pointers stay valid because all() returns a finished constant vector that never
    // reallocates. It is also completed before this map, so it is destroyed after it.
    static const std::unordered_map<std::string, const Engine*> map = indexByID(all(), "Engines");
    return map;
}

const Engine* Engines::find(std::string_view id)
{
    return findByID(byID(), id);
}

const std::set<std::string, std::less<>>& Engines::fullFrameIDs()
{
    // The string must equal the engine's identifier exactly; nothing here checks that such an
    // engine exists.
    static const std::set<std::string, std::less<>> ids {"blurfill"};
    return ids;
}

} // namespace tx
