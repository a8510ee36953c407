#include "ui/window/compact_sizes.h"

#include <algorithm>

namespace tx::CompactSizes {

double topRowHeight(double height, double splitFrac, bool topRowShown, bool timelineDocked)
{
    if (!(topRowShown && timelineDocked))
        return height;
    const double available = height - timelineMin;
    const double least = std::min(available, topRowMin);
    const double wanted = std::min(splitFrac * height, available);
    return wanted >= least ? wanted : least;
}

double dragBrowser(double start, double translation, double layoutWidth)
{
    return std::max(220.0, std::min(start + translation, 0.45 * layoutWidth));
}

double dragInspector(double start, double translation, double layoutWidth)
{
    // Dragging to the left widens the inspector.
    return std::max(260.0, std::min(start - translation, 0.5 * layoutWidth));
}

double dragSplit(double start, double translation, double layoutHeight)
{
    return std::max(0.3, std::min(start + translation / std::max(layoutHeight, 1.0), 0.85));
}

} // namespace tx::CompactSizes
