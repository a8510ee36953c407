#include "effects/engines.h"

namespace tx {

std::vector<Engine> makeStylizeEngines()
{
    return {};
}

} // namespace tx
