// The fade handles on a clip block: one at the top edge for the fade-in, one for the fade-out,
// each at most half the clip from its end. A drag of at least dragThreshold points moves a
// handle; its end stores the new fade length, in whole frames, through one update of the clip (a
// fade under 0.02 s is stored as none). Block coordinates: x from the block's left edge, y down from its top,
// points. Pure functions and one update of the document; main thread.
#pragma once

#include "model/clip.h"

#include <QPointF>
#include <cstdint>
#include <optional>

namespace tx {

class EditorDocument;

class FadeHandles {
public:
    enum class Side { in, out };
    static constexpr double dragThreshold = 10; // points
    static constexpr double diameter = 9; // points
    static constexpr double grab = 6; // points from a handle's centre that take the press

    static inline const QString inHelp = QStringLiteral("Drag right for a fade-in");
    static inline const QString outHelp = QStringLiteral("Drag left for a fade-out");

    // The handle's centre for a block `pps` points per second wide per second of the clip, with
    // `drag` points of horizontal drag so far: it stops at the clip's edge and at its middle, and is
    // drawn wholly inside the block.
    static QPointF centre(const Clip& clip, Side side, double pps, double drag = 0);
    // Which handle lies under a block point, if any.
    static std::optional<Side> at(const Clip& clip, double pps, QPointF p);
    // The fade length after a drag of `dx` points: at most half the clip, at least 0, and none
    // under 0.02 s. Dragging the fade-out handle to the left lengthens its fade.
    static std::optional<double> dragged(const Clip& clip, Side side, double dx, double pps);
    // The dragged length in whole frames of a project of `fps` frames a second, so that the fade
    // begins or ends on a frame of a clip that lies on the grid: the nearest number of frames, at
    // most half the clip; none when that is no frame at all.
    static std::optional<double> onFrames(const Clip& clip, std::optional<double> length, std::int64_t fps);
    // Stores the dragged length, in whole frames of the document's project, as one change of the clip.
    static void dragEnded(EditorDocument& document, const Clip& clip, Side side, double dx, double pps);
    // The clip as the block shows it while a handle is dragged, its fade in whole frames.
    static Clip preview(Clip clip, Side side, double dx, double pps, std::int64_t fps);
};

} // namespace tx
