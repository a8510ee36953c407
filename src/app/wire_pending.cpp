#include "wire_pending.h"

namespace tx {

void installPending(Pending&, TimelineSheets&)
{
    // Every hook of this version is connected to its feature; a hook added before its feature is
    // built is marked here until it is.
}

} // namespace tx
