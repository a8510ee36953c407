// Where things stand inside one track lane and what a click on its empty space does. Lane
// coordinates: origin at the lane's top left, x = t·pps (the panel applies the scroll), points.
#pragma once

#include <QRectF>

namespace tx {

class EditorModel;
struct Clip;
struct Cut;
struct Ghost;

class LaneLayout {
public:
    static constexpr double inset = 3; // free band above and below the clip blocks
    static constexpr double minGhostWidth = 6;
    static constexpr double lockShade = 0.35;

    // Opacity of the black background: alternate tracks differ.
    static double shade(int trackIndex) { return trackIndex % 2 == 0 ? 0.22 : 0.32; }
    static QRectF clipRect(const Clip& clip, double pps, double laneHeight);
    static QRectF ghostRect(const Ghost& ghost, double pps, double laneHeight);
    // The band of a clip block between two times (seconds): what a drop would take out of it.
    static QRectF takenRect(double from, double to, double pps, double laneHeight);
    // The 16-point cut mark, centred on the cut at the bottom of the lane.
    static QRectF cutMarkRect(const Cut& cut, double pps, double laneHeight);
    static QRectF dropLineRect(double x, double laneHeight) { return {x, 0, 2, laneHeight}; }
    // A click on empty lane space: deselect clips and cuts, then scrub to x.
    static void emptySpaceClick(EditorModel& model, double x);
};

} // namespace tx
