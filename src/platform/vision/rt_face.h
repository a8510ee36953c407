// One face found in a picture: its bounding box and eight landmark point lists. A face lives in
// two spaces: normalised (fractions of the analysed picture's width and height, origin at the
// lower-left corner, y up), as the face cache keeps it, and pixels of a picture's extent, as the
// retouch engines use it. Plain value; any thread.
#pragma once

#include "platform/image/affine_transform.h"
#include "platform/image/image_rect.h"

#include <vector>

namespace tx {

using Points = std::vector<ImagePoint>;

struct RTFace {
    ImageRect box;
    Points contour; // jaw line, detector order
    Points leftEye;
    Points rightEye;
    Points leftBrow;
    Points rightBrow;
    Points nose;
    Points outerLips;
    Points innerLips; // the mouth opening

    ImagePoint center() const { return {box.midX(), box.midY()}; }
    // This face mapped from normalised space into rect.
    RTFace inPixels(const ImageRect& rect) const;
    // The face between this one (t = 0) and other (t = 1); a list whose point counts differ jumps
    // from this face's to the other's at t = 0.5.
    RTFace lerp(const RTFace& other, double t) const;

    bool operator==(const RTFace&) const = default;
};

// Pure geometry on point lists (picture coordinates, y up).
namespace RTGeo {
// The smallest rectangle holding all points: zero size for one point, null for none.
ImageRect bounds(const Points& points);
// The mean point; false when there are no points.
bool mid(const Points& points, ImagePoint& out);
double dist(ImagePoint a, ImagePoint b);
// The closed polygon's area (shoelace); fewer than 3 points give 0.
double area(const Points& points);
// The largest y; an empty list gives the most negative finite double.
double maxY(const Points& points);
// A closed polygon round the whole face including the forehead.
Points faceOutline(const RTFace& face);
// The chin below the mouth, or an empty list when the face has too few contour or lip points.
Points chin(const RTFace& face);
} // namespace RTGeo

} // namespace tx
