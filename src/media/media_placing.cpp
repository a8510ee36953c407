/*
 * Turns imported media into clips laid end to end on the project's tracks. appendInto does the
 * work on a bare project value, so a larger edit can make it part of its own change, while
 * appendAll wraps it in one model edit. The id of the last clip comes out of that edit and goes to
 * showAppended, which selects it once the project holds it.
 */
#include "media/media_placing.h"

#include "editor/clip_scope.h"
#include "editor/editor_model.h"
#include "editor/frame_grid.h"
#include "editor/interaction.h"
#include "model/watchdog.h"

#include <algorithm>

namespace tx {

namespace {

// Scans from the highest index down: with video tracks at 0 and 2 and track 2 locked, the answer
// is 0. None when no track of the kind is unlocked.
std::optional<int> lastUsable(const Project& project, TrackKind kind)
{
    for (int i = int(project.tracks.size()) - 1; i >= 0; --i) {
        const Track& t = project.tracks[i];
        if (t.kind == kind && !t.locked)
            return i;
    }
    return std::nullopt;
}

} // namespace

std::optional<QUuid> appendInto(Project& p, const QList<MediaItem>& items)
{
    std::optional<QUuid> last;
    QList<QUuid> withSound;
    for (const MediaItem& item : items) {
        const TrackKind kind = item.hasVideo ? TrackKind::video : TrackKind::audio;
        const std::optional<int> usable = lastUsable(p, kind);
        // A new track where the model's own "Add track" puts one with no track named.
        const int target = usable ? *usable : EditorModel::insertTrack(p, kind);
        // Stays 0 on an empty track. At 30 fps an end of 1.01 s falls at frame 30.3, so the clip
        // starts on frame 31, about 1.033 s.
        double end = 0;
        for (const Clip& c : std::as_const(p.tracks)[target].clips)
            end = std::max(end, c.end());
        Clip clip;
        clip.mediaID = item.id;
        clip.name = item.name;
        // On the first frame at or after the end, so that it never cuts into the clip that ends
        // there between two frames.
        clip.start = FrameGrid::atOrAfter(end, p.settings.fps);
        clip.inPoint = 0;
        clip.duration = item.duration;
        clip.kind = Clip::ClipKind::media;
        last = clip.id;
        p.tracks[target].clips.append(clip);
        EditorModel::resolveOverlaps(p, target, clip.id);
        if (kind == TrackKind::video && item.hasAudio && !item.isImage)
            withSound.append(clip.id);
    }
    // Left until all items are placed, so a sound-only item in the same list is measured against
    // audio tracks that do not yet hold these movies' sound.
    for (const QUuid& id : withSound)
        (void)EditorModel::separateSound(p, id);
    return last;
}

void appendAll(EditorModel& model, const QList<MediaItem>& items)
{
    if (items.isEmpty())
        return;
    const MainActivity activity("placing imported media");
    std::optional<QUuid> last;
    const EditResult placed
        = model.edit(items.size() == 1 ? QStringLiteral("Add clip") : QStringLiteral("Add clips"),
            unlockedTracks(), [&](Project& p) { last = appendInto(p, items); });
    if (placed.changed)
        showAppended(model, last);
}

void showAppended(EditorModel& model, const std::optional<QUuid>& last)
{
    if (!last)
        return;
    model.setSelection(Selection::clip(*last));
    model.interaction().notePlaced(*last);
}

void append(EditorModel& model, const MediaItem& item)
{
    appendAll(model, {item});
}

} // namespace tx
