// The geometry half of the collage engine: boxes, cut lines, the cover fit, and applying a whole
// collage to a project.
#include "tools/collage/collage_engine.h"

#include "media/camera_raw.h"

#include <QImageIOHandler>
#include <QImageReader>
#include <algorithm>
#include <cmath>

namespace tx {
namespace CollageEngine {

namespace {

constexpr double onBorder = 0.0001; // a cell side this close to the frame edge lies on it
constexpr double minBox = 2; // pixels
constexpr double tallRatio = 1.15; // a picture this much taller than its box is lifted
constexpr double tallLift = 0.12; // of its on-screen height

// Width and height of a still image file, turned for a quarter-turn orientation; none when the
// file gives no positive size.
std::optional<SizeD> imageFileSize(const QString& path)
{
    // The size comes from the file's header without decoding the picture, and formats that can't
    // tell it give an invalid size, which the next test turns into none.
    QImageReader reader(path);
    const QSize size = reader.size();
    if (size.width() <= 0 || size.height() <= 0)
        return std::nullopt;
    // The reader reports the size as stored, before orientation. The quarter-turn bit is also set
    // in the 270-degree and the mirrored quarter turns, so one test covers them all: 4000 x 3000
    // becomes 3000 x 4000.
    if (reader.transformation() & QImageIOHandler::TransformationRotate90)
        return SizeD {double(size.height()), double(size.width())};
    return SizeD {double(size.width()), double(size.height())};
}

} // namespace

// Each side lying on the frame's border is inset by the whole gap and each inner side by half, so
// neighbours end up one gap apart. With a gap of 20 at 1920 x 1080, two half-width cells become x
// 20 to 950 and x 970 to 1900, both 1040 high.
QList<CollageBox> boxes(const CollageLayout& layout, const CollageStyle& style, SizeD size)
{
    const double W = size.width;
    const double H = size.height;
    const double g = style.gap >= 0 ? style.gap : 0; // NaN fails the test too
    const double half = g * 0.5;
    QList<CollageBox> out;
    out.reserve(layout.cells.size());
    for (const CollageCell& c : layout.cells) {
        // Cells count y down from the top while boxes count it up from the bottom, hence the flip:
        // a cell with y 0 and h 0.5 starts at 540 of 1080.
        const CollageBox raw {c.x * W, (1 - c.y - c.h) * H, c.w * W, c.h * H};
        // A full-bleed cell ignores the gap and keeps its whole area.
        if (c.fullBleed) {
            out.append(raw);
            continue;
        }
        const double left = c.x <= onBorder ? g : half;
        const double top = c.y <= onBorder ? g : half;
        const double right = c.x + c.w >= 1 - onBorder ? g : half;
        const double bottom = c.y + c.h >= 1 - onBorder ? g : half;
        // A gap too large for its cell would give a negative size, so each side stops at the
        // minimum.
        out.append({raw.x + left, raw.y + bottom, std::max(raw.w - left - right, minBox),
            std::max(raw.h - top - bottom, minBox)});
    }
    return out;
}

// The shift is worked out in pixels, since a fraction of the width and one of the height differ in
// length, and then turned back into fractions. The order of the two points picks the side: from
// (0.4, 0) to (0.6, 1) at 1920 x 1080 with a gap of 20, the line moves about 9.4 pixels left and
// 3.4 along y; with the points swapped it moves the other way.
std::optional<QList<double>> edge(const CollageCell& cell, const CollageStyle& style, SizeD size)
{
    if (!cell.edge || cell.edge->size() != 4)
        return std::nullopt;
    const QList<double>& e = *cell.edge;
    const double W = size.width;
    const double H = size.height;
    const double p1x = e[0] * W;
    const double p1y = e[1] * H;
    const double p2x = e[2] * W;
    const double p2y = e[3] * H;
    const double dx = p2x - p1x;
    const double dy = p2y - p1y;
    // Two equal points would divide by zero; with this floor the shift is 0 and the line stays
    // put.
    const double length = std::max(std::hypot(dx, dy), 0.0001);
    const double nx = -dy / length * style.gap * 0.5;
    const double ny = dx / length * style.gap * 0.5;
    return QList<double> {(p1x + nx) / W, (p1y + ny) / H, (p2x + nx) / W, (p2y + ny) / H};
}

SizeD aspect(const Clip& clip, const Project& project)
{
    const SizeD render = project.settings.renderSize();
    if (clip.kind != Clip::ClipKind::media)
        return render;
    const std::optional<MediaItem> item = project.mediaItem(clip.mediaID);
    if (!item)
        return render;
    // A still image on disk is measured from the file itself, turned upright. Raw photos, animated
    // images, videos, and files that give no size fall through to the size kept in the media item.
    if (item->isImage && item->animated != true && item->url.isLocalFile()) {
        const QString path = item->url.toLocalFile();
        if (!CameraRaw::isRaw(path))
            if (const std::optional<SizeD> size = imageFileSize(path))
                return *size;
    }
    if (item->size.width > 0 && item->size.height > 0)
        return item->size;
    return render;
}

Fit cover(SizeD picture, const CollageBox& box, SizeD frame)
{
    const double bw = std::max(box.w, 1.0);
    const double bh = std::max(box.h, 1.0);
    const double aw = std::max(picture.width, 1.0);
    const double ah = std::max(picture.height, 1.0);
    const double fit = std::min(frame.height / ah, frame.width / aw);
    const double scale = std::max(bw / (fit * aw), bh / (fit * ah));
    Fit out;
    out.scale = scale;
    out.x = box.midX() - frame.width * 0.5;
    out.y = box.midY() - frame.height * 0.5;
    const double sh = fit * ah * scale;
    // Here y counts up, so subtracting shifts the picture down and brings more of its upper part
    // into the box. Half the overhang is the most it can move before the box would show past the
    // picture's top. For 1653 pixels in a 1040 box the shift is 198, below the limit of 307.
    if (sh - bh > 1 && ah / aw > tallRatio * bh / bw)
        out.y -= std::min(tallLift * sh, (sh - bh) * 0.5);
    return out;
}

void mute(const QUuid& id, Project& project)
{
    const auto at = locate(project, id);
    if (!at)
        return;
    Clip& clip = project.tracks[at->first].clips[at->second];
    clip.muted = true;
    const std::optional<QUuid> link = clip.linkID;
    // Without this return, an empty link would equal the empty link of each unlinked clip and mute
    // them too.
    if (!link)
        return;
    // A partner on a locked track keeps its sound.
    for (Track& track : project.tracks)
        if (!track.locked)
            for (Clip& other : track.clips)
                if (other.linkID == link)
                    other.muted = true;
}

void addBackground(const QList<QUuid>& ids, const RGBA& color, Project& project)
{
    // Tracks further down the picture stack have larger indices, so the lowest track is the
    // largest index; -1 means none of the clips was found.
    int lowest = -1;
    double earliest = 0;
    double latest = 0;
    for (const QUuid& id : ids) {
        const auto at = locate(project, id);
        if (!at)
            continue;
        const Clip& clip = project.tracks[at->first].clips[at->second];
        if (lowest < 0) {
            earliest = clip.start;
            latest = clip.end();
        } else {
            earliest = std::min(earliest, clip.start);
            latest = std::max(latest, clip.end());
        }
        lowest = std::max(lowest, at->first);
    }
    // Stops when no clip was found or their joint span is empty, since a background would have no
    // length.
    if (lowest < 0 || !(earliest < latest))
        return;

    // Hidden and locked tracks are not passed over here: an old background is recoloured where it is.
    for (int t = lowest + 1; t < project.tracks.size(); ++t) {
        Track& track = project.tracks[t];
        if (track.kind != TrackKind::video)
            continue;
        for (Clip& clip : track.clips) {
            if (clip.kind != Clip::ClipKind::color || clip.name != backgroundName || !(clip.start < latest)
                || !(clip.end() > earliest))
                continue;
            // The colour changes even when the clip can't be resized. Its own id is ignored in the
            // room test, as it would otherwise block itself. The new span can also be shorter: an
            // old background from 0 to 20 under clips from 5 to 10 becomes 5 to 10.
            clip.solid = color;
            if (free(track, earliest, latest, {clip.id})) {
                clip.start = earliest;
                clip.duration = latest - earliest;
            }
            // Stops at the first match, resized or not, so no second background is added.
            return;
        }
    }

    Clip background;
    background.name = backgroundName;
    background.kind = Clip::ClipKind::color;
    background.solid = color;
    background.start = earliest;
    background.inPoint = 0;
    background.duration = latest - earliest;
    // Locked tracks are passed over, hidden ones are not.
    for (int t = lowest + 1; t < project.tracks.size(); ++t) {
        Track& track = project.tracks[t];
        if (track.kind == TrackKind::video && !track.locked && free(track, earliest, latest)) {
            track.clips.append(background);
            // Keeps the track's clips in order of their start after the append.
            std::stable_sort(track.clips.begin(), track.clips.end(),
                [](const Clip& a, const Clip& b) { return a.start < b.start; });
            return;
        }
    }
    // Named for what it holds: a number here, below "Video 1", would read out of order.
    Track track = newVideoTrack(project, backgroundName);
    track.clips.append(background);
    project.tracks.insert(lowest + 1, track);
}

// The plan comes first because it can still refuse before anything has changed. Stacking must
// precede the fitting, as it moves clips between tracks, and the background comes last because it
// needs the clips' final tracks.
Outcome apply(const CollageLayout& layout, const CollageStyle& style, Project& project, double playhead,
    const std::optional<QUuid>& selected)
{
    const qsizetype count = layout.cells.size();
    const std::optional<Plan> planned = plan(project, playhead, selected, count);
    if (!planned)
        return {false, refusalTitle, refusalMessage};
    if (planned->mode == Plan::Mode::fromOneTrack)
        stackOnTracks(planned->clipIDs, project);

    const SizeD frame = project.settings.renderSize();
    const QList<CollageBox> placed = boxes(layout, style, frame);
    // Clip i goes into box i. Clips beyond the last box keep their transform, mask and sound.
    for (qsizetype i = 0; i < planned->clipIDs.size(); ++i) {
        const QUuid& id = planned->clipIDs[i];
        const auto at = locate(project, id);
        if (i >= placed.size() || !at)
            continue;
        const CollageBox& box = placed[i];
        const CollageCell& cell = layout.cells[i];
        Clip& clip = project.tracks[at->first].clips[at->second];
        const Fit fit = cover(aspect(clip, project), box, frame);
        clip.transform.x = Keyframed(fit.x);
        clip.transform.y = Keyframed(fit.y);
        clip.transform.scale = Keyframed(fit.scale);
        // The fit is computed for an upright picture, so an earlier rotation is reset.
        clip.transform.rotation = Keyframed(0);
        MaskSettings mask;
        mask.enabled = !cell.fullBleed;
        mask.shape = MaskSettings::Shape::rectangle;
        // The mask takes the box's centre and size as fractions of the frame: a box from x 20 to
        // 950 in a width of 1920 gives cx 0.2526 and w 0.4844.
        mask.cx = Keyframed(box.midX() / frame.width);
        mask.cy = Keyframed(box.midY() / frame.height);
        mask.w = Keyframed(box.w / frame.width);
        mask.h = Keyframed(box.h / frame.height);
        mask.feather = 0;
        mask.invert = false;
        if (style.corner > 0.5)
            mask.corner = style.corner;
        if (style.border > 0.5) {
            mask.border = style.border;
            mask.borderColor = style.borderColor;
        }
        mask.edge = edge(cell, style, frame);
        clip.mask = mask;
        if (style.soundFromFirstOnly && i != 0)
            mute(id, project);
    }

    const qsizetype plannedCount = planned->clipIDs.size();
    // The background spans just the clips that received a box. Picture in picture has none, as its
    // first cell already fills the frame.
    if (style.background && !layout.isPiP)
        addBackground(planned->clipIDs.mid(0, count), style.backgroundColor, project);

    const qsizetype filled = std::min(plannedCount, count);
    QString message = layout.name + QStringLiteral(": ") + QString::number(filled) + QStringLiteral(" of ")
        + QString::number(count) + QStringLiteral(" boxes filled. ");
    if (plannedCount < count)
        message += QStringLiteral("To fill the rest, stack more clips on the tracks above at the playhead "
                                  "and choose the layout again. ");
    // A single planned clip has nothing stacked above it, so the note needs at least two.
    if (planned->mode == Plan::Mode::fromOneTrack && plannedCount >= 2)
        message += QStringLiteral(
            "The clips were stacked on tracks above the first one (their old spots on the timeline are left "
            "empty). ");
    message += QStringLiteral("Select a clip and use Transform (Position, Scale) to choose what shows in its "
                              "box. Ctrl+Z undoes the whole collage.");
    return {true, madeTitle, message};
}

} // namespace CollageEngine
} // namespace tx
