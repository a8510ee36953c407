#include "editor/scrub_stats.h"

#include <algorithm>

namespace tx {

void ScrubStats::landed(double lag, bool /*exact*/)
{
    if (!began)
        return;
    landedCount += 1;
    totalLag += lag;
    worstLag = std::max(worstLag, lag);
}

QString ScrubStats::line() const
{
    const double avg = landedCount > 0 ? totalLag / landedCount * 1000.0 : 0.0;
    const double drag = (began && released) ? *released - *began : 0.0;
    // QString::asprintf formats in the C locale, as machine-read numbers must be.
    return QString::asprintf("requests %d \u00b7 pictures %d \u00b7 avg %.0f ms \u00b7 worst %.0f ms "
                             "\u00b7 settle %.0f ms \u00b7 drag %.1f s",
        requests, landedCount, avg, worstLag * 1000.0, settle * 1000.0, drag);
}

} // namespace tx
