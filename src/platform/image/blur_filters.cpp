#include "platform/image/filter_registry.h"

namespace tx {

void addBlurFilters(std::vector<FilterEntry>&)
{
}

} // namespace tx
