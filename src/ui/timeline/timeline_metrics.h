// The horizontal geometry of the timeline panel, derived from the width of the timeline area, the
// project's length and the model's zoom and scroll. Points; times in timeline seconds. A time t is
// drawn at x = t·pps − S from the left edge of the visible lanes, at x = t·pps in the lanes' content.
#pragma once

namespace tx {

struct TimelineMetrics {
    static constexpr double header = 186; // width of the header column and the ruler corner
    static constexpr double ruler = 30; // height of the ruler row
    static constexpr double minLanesWidth = 100;

    double lanesWidth = 0; // W: the visible lanes
    double contentWidth = 0; // C: the whole content, at least 60 s and 30 s past the last clip
    double maxScroll = 0; // M
    double scroll = 0; // S: the offset shown; the model's scrollX may exceed M for a while

    static TimelineMetrics compute(double areaWidth, double duration, double pps, double scrollX);

    friend bool operator==(const TimelineMetrics&, const TimelineMetrics&) = default;
};

} // namespace tx
