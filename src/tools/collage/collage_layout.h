// The collage layouts: boxes in fractions of the frame (y from the top), the catalogue of ten in
// gallery order, and the small picture-in-picture box for each corner. Plain values; the catalogue
// is made on first use and never changes. Main thread.
#pragma once

#include "media/logo_overlay.h"

#include <QList>
#include <QString>
#include <optional>

namespace tx {

// One box of a layout, as fractions of the output frame.
struct CollageCell {
    double x = 0; // left edge
    double y = 0; // top edge, measured from the top of the frame
    double w = 0;
    double h = 0;
    // x1, y1, x2, y2 of a cut line in frame fractions with y from the bottom; the part left of the
    // line walking from the first point to the second is kept. Other counts mean no cut.
    std::optional<QList<double>> edge;
    bool fullBleed = false; // the whole frame, no gap inset and no mask

    friend bool operator==(const CollageCell&, const CollageCell&) = default;
};

struct CollageLayout {
    QString id; // stable key, remembered and looked up
    QString name;
    QString blurb;
    QList<CollageCell> cells; // box order: box 1 takes the plan's first clip
    bool isPiP = false; // the second box moves between corners; no background clip

    friend bool operator==(const CollageLayout&, const CollageLayout&) = default;
};

namespace CollageLayouts {

inline constexpr double pipSide = 0.32; // of the frame, both axes
inline constexpr double pipMargin = 0.04;

// The ten layouts in gallery order.
const QList<CollageLayout>& all();
// The small picture-in-picture box for a corner.
CollageCell pipCell(LogoCorner corner);
// The layout with that id (the first of the catalogue when none has it); a picture-in-picture
// layout of two boxes gets its small box in the given corner.
CollageLayout resolved(const QString& id, LogoCorner pipCorner);

} // namespace CollageLayouts

} // namespace tx
