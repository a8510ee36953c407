/*
 * Derives the lanes' width, then the content's, then the scroll limit and offset.
 */
#include "ui/timeline/timeline_metrics.h"

#include <algorithm>

namespace tx {

TimelineMetrics TimelineMetrics::compute(double areaWidth, double duration, double pps, double scrollX)
{
    TimelineMetrics m;
    m.lanesWidth = std::max(areaWidth - header, minLanesWidth);
    // A 10 s project at 50 pps counts as 60 s: 3000 points.
    m.contentWidth = std::max(m.lanesWidth, std::max(duration + 30, 60.0) * pps);
    m.maxScroll = std::max(m.contentWidth - m.lanesWidth, 0.0);
    m.scroll = std::min(m.maxScroll, scrollX);
    return m;
}

} // namespace tx
