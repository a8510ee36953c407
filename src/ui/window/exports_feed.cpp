/*
 * Passes the current jobs() list, or a duration, to the shared export job functions.
 */
#include "ui/window/exports_feed.h"

namespace tx {

std::optional<ExportJob> ExportsFeed::active() const
{
    return activeExport(jobs());
}

int ExportsFeed::pending() const
{
    return pendingExports(jobs());
}

QString ExportsFeed::clock(double seconds)
{
    return exportClock(seconds);
}

} // namespace tx
