#include "platform/image/filter_registry.h"

namespace tx {

void addStylizeFilters(std::vector<FilterEntry>&)
{
}

} // namespace tx
