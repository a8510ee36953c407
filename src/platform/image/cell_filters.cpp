#include "platform/image/filter_registry.h"

namespace tx {

void addCellFilters(std::vector<FilterEntry>&)
{
}

} // namespace tx
