/*
 * Derives the running job and the queued count from jobs() and formats durations as text.
 */
#include "ui/kit/exports_feed.h"

#include <cmath>

namespace tx {

std::optional<ExportJob> ExportsFeed::active() const
{
    for (const ExportJob& job : jobs())
        if (job.state.kind() == ExportJob::State::Kind::running)
            return job;
    return std::nullopt;
}

int ExportsFeed::pending() const
{
    int n = 0;
    // The comparison adds 1 or 0 for each job.
    for (const ExportJob& job : jobs())
        n += job.state.kind() == ExportJob::State::Kind::queued;
    return n;
}

QString ExportsFeed::clock(double seconds)
{
    // Rounding comes before the choice of format, so 3599.6 becomes 3600 and reads "1:00:00", not
    // "60:00".
    const long long s = std::llround(seconds);
    if (s < 3600)
        return QString::asprintf("%lld:%02lld", s / 60, s % 60);
    return QString::asprintf("%lld:%02lld:%02lld", s / 3600, (s / 60) % 60, s % 60);
}

} // namespace tx
