// Camera planning: turns the samples of one clip into its new transform, one fixed enlargement
// that covers the frame and a horizontal and vertical Position curve that behave like a calm
// camera operator. Per axis the subject's positions become wanted offsets, are smoothed with a
// running median that never crosses a cut, drive a dead-zone camera with limited speed that jumps
// at cuts, and are reduced to a few eased or straight keys. Pure computations; any thread.
#pragma once

#include "model/keyframed.h"
#include "model/media_item.h"
#include "tools/looks/reframe_shape.h"
#include "tools/looks/reframe_tracking.h"

#include <map>
#include <optional>
#include <set>
#include <vector>

namespace tx::Reframe {

struct Plan {
    double scale = 1;
    Keyframed x; // output pixels, positive to the right
    Keyframed y; // output pixels, positive upwards
    int found = 0; // samples with a subject
    int looked = 0; // samples analysed
    int cuts = 0; // samples that follow a picture cut

    int keyCount() const { return int(x.keys.size() + y.keys.size()); }
};

struct Camera {
    std::vector<double> pos; // whole pixels, one per sample
    std::vector<bool> moving;
};

// Sample times are media seconds; the clip's in-point too. Speed 0 or below counts as 0.01.
Plan plan(const std::vector<Sample>& samples, double clipInPoint, double speed, bool flipped, SizeD natural,
    SizeD frame, const ReframeOptions& options);

// Missing entries interpolated by index between present ones, held at the ends; all 0.5 when none.
std::vector<double> fillGaps(const std::vector<std::optional<double>>& values);
// The running median of radius r within each stretch between cuts; stretches of 1 or 2 stay.
std::vector<double> medianBySegment(
    const std::vector<double>& values, const std::vector<std::size_t>& cuts, int r);
Camera camera(const std::vector<double>& targets, const std::set<std::size_t>& cuts, double dead, double gain,
    double maxStep, double limit);
// The camera's positions at the sample times (clip seconds) as keys: none for a still camera, an
// eased glide per move when it fits, else the move's straight-line reduction; a cut holds the old
// position until 1/60 s before it.
Keyframed keys(const Camera& camera, const std::vector<double>& times,
    const std::map<std::size_t, double>& cutTimes, double tolerance, double glideTolerance);

} // namespace tx::Reframe
