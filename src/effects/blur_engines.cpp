#include "effects/engines.h"

namespace tx {

std::vector<Engine> makeBlurEngines()
{
    return {};
}

} // namespace tx
