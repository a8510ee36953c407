// The collage engine: plans which clips fill the boxes (the clips stacked under the playhead, or a
// run of clips on one track that is first stacked onto the tracks above), computes the boxes at
// the render size and fits each clip into its box through its transform and mask, mutes all but
// the first, and puts a solid-colour clip behind. Every operation works on a project value owned
// by the caller; nothing here touches the editor model. Main thread, synchronous.
//
// Boxes are in pixels of the render size with the origin at the frame's bottom left, y up.
#pragma once

#include "editor/edit_scope.h"
#include "model/media_item.h"
#include "model/project.h"
#include "model/rgba.h"
#include "tools/collage/collage_layout.h"
#include "tools/collage/collage_style.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>
#include <optional>
#include <utility>

namespace tx {

// A rectangle in frame pixels: (x, y) is its bottom-left corner, y up.
struct CollageBox {
    double x = 0;
    double y = 0;
    double w = 0;
    double h = 0;

    double midX() const { return x + w * 0.5; }
    double midY() const { return y + h * 0.5; }
    friend bool operator==(const CollageBox&, const CollageBox&) = default;
};

namespace CollageEngine {

inline const QString backgroundName = QStringLiteral("Collage background");
// The tracks a collage takes its clips from and stacks them on: visible, unlocked video tracks.
inline EditScope stackingScope()
{
    return EditScope::of(TrackKind::video, false);
}

struct Plan {
    enum class Mode { stacked, fromOneTrack };
    Mode mode = Mode::stacked;
    QList<QUuid> clipIDs; // box order
    QString summary;

    friend bool operator==(const Plan&, const Plan&) = default;
};

struct Outcome {
    bool ok = false;
    QString title;
    QString message;
};

struct Fit {
    double x = 0; // offset of the picture's centre from the frame's centre, pixels, y up
    double y = 0;
    double scale = 1;
};

inline const QString refusalTitle = QStringLiteral("Nothing to put in the collage yet");
inline const QString refusalMessage = QStringLiteral(
    "Either stack clips on different video tracks and put the playhead over them, or select the first of "
    "the clips or photos that sit one after another on a track. Then choose the layout again.");
inline const QString madeTitle = QStringLiteral("Collage made");

// ---- Planning and stacking ----------------------------------------------------------------------

// Titles never; media always; colour clips unless they are a collage background.
bool usable(const Clip& clip);
// None when nothing can be made.
std::optional<Plan> plan(
    const Project& project, double playhead, const std::optional<QUuid>& selected, qsizetype boxes);
// (track index, clip index) of the first clip with the id.
std::optional<std::pair<int, int>> locate(const Project& project, const QUuid& id);
// No clip of the track outside `ignoring` overlaps from..to by more than the tolerance.
bool free(const Track& track, double from, double to, const QSet<QUuid>& ignoring = {});
// A video track named `name`, else "Video " and one more than the largest number ending a video
// track's name. Not inserted.
Track newVideoTrack(const Project& project, const std::optional<QString>& name = std::nullopt);
// A colour clip or a clip of a still image.
bool isStill(const Clip& clip, const Project& project);
// Moves every clip after the first (the anchor) to start with it, each on the first free video
// track above the track of the clip before it (a new one right above that when none is free), so
// the clips and the new tracks read upwards in order; linked clips follow when they have room.
QList<QUuid> stackOnTracks(const QList<QUuid>& ids, Project& project);

// ---- Geometry and apply -------------------------------------------------------------------------

QList<CollageBox> boxes(const CollageLayout& layout, const CollageStyle& style, SizeD size);
// The cell's cut line moved half a gap toward the kept side; none without a four-number edge.
std::optional<QList<double>> edge(const CollageCell& cell, const CollageStyle& style, SizeD size);
// The clip picture's natural size in pixels (the render size for titles, colours and unknowns).
SizeD aspect(const Clip& clip, const Project& project);
// The transform that covers the box with the picture, raised a little for tall pictures.
Fit cover(SizeD picture, const CollageBox& box, SizeD frame);
// Mutes the clip and every clip linked to it.
void mute(const QUuid& id, Project& project);
// Reuses (recolours and stretches) a collage background below the clips, or adds one.
void addBackground(const QList<QUuid>& ids, const RGBA& color, Project& project);
// The whole collage on the project; a refusal leaves it unchanged.
Outcome apply(const CollageLayout& layout, const CollageStyle& style, Project& project, double playhead,
    const std::optional<QUuid>& selected);

} // namespace CollageEngine

} // namespace tx
