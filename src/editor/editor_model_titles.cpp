// Title and solid-colour clips added at the playhead.
#include "editor/clip_scope.h"
#include "editor/editor_model.h"
#include "editor/editor_services.h"
#include "editor/interaction.h"
#include "editor/recorded_edit.h"
#include "editor/timecode.h"
#include "editor/title_template.h"
#include "editor/track_names.h"
#include "platform/sys/same_instant.h"

#include <algorithm>

namespace tx {

namespace {

// Whether a new title or solid from s for d seconds may go on the track: an unlocked video track
// that is not one of the caption tracks, with no clip reaching further than the same instant into
// the span. A new clip never goes where it would cut or remove the clips under it.
bool freeForNewClip(const Track& track, double s, double d)
{
    if (track.kind != TrackKind::video || track.locked || isCaptionTrack(track))
        return false;
    return std::none_of(track.clips.cbegin(), track.clips.cend(),
        [&](const Clip& c) { return c.start < s + d - kSameInstant && c.end() > s + kSameInstant; });
}

// The topmost (or bottom-most) track free for the span; -1 when none is.
int freeVideoTrack(const Project& project, double s, double d, bool topmost)
{
    int found = -1;
    for (int i = 0; i < project.tracks.size(); ++i)
        if (freeForNewClip(project.tracks[i], s, d)) {
            found = i;
            if (topmost)
                break;
        }
    return found;
}

// Where a video track made for a new title goes: at the top, under the caption tracks that lead
// the list; for a solid, a background: under every video track.
int newVideoTrackIndex(const Project& project, bool topmost)
{
    if (!topmost) {
        int below = 0;
        for (int i = 0; i < project.tracks.size(); ++i)
            if (project.tracks[i].kind == TrackKind::video)
                below = i + 1;
        return below;
    }
    int i = 0;
    while (i < project.tracks.size() && isCaptionTrack(project.tracks[i]))
        ++i;
    return i;
}

bool hasVideoTrack(const Project& project)
{
    return std::any_of(project.tracks.cbegin(), project.tracks.cend(),
        [](const Track& t) { return t.kind == TrackKind::video; });
}

} // namespace

EditResult EditorModel::addTitle(const TitleTemplate& title)
{
    if (!hasVideoTrack(project_))
        return EditResult::unchanged();

    Clip clip;
    clip.name = title.name();
    clip.start = playheadFrame();
    clip.inPoint = 0;
    clip.duration = title.duration();
    clip.kind = Clip::ClipKind::title;
    clip.title = title.settings();
    clip.transform.y = Keyframed(title.y());
    clip.effects = title.effects();

    if (hooks_->recordAction) {
        const double d = project_.duration();
        const bool atEnd = playhead() > std::max(1.0, d - title.duration() - 0.5);
        hooks_->recordAction(RecordedEdit {RecordedEdit::Title {title.name(), title.settings().text, atEnd}});
    }

    return placeNewClip(clip, true, QStringLiteral("the title ") + clip.name);
}

EditResult EditorModel::addSolid(const RGBA& color, const QString& name)
{
    if (!hasVideoTrack(project_))
        return EditResult::unchanged();

    Clip clip;
    clip.name = name;
    clip.start = playheadFrame();
    clip.inPoint = 0;
    clip.duration = 5; // seconds
    clip.kind = Clip::ClipKind::color;
    clip.solid = color;
    // Low in the stack, as a background: under the overlays of the tracks above it.
    return placeNewClip(clip, false, QStringLiteral("the colour ") + name);
}

EditResult EditorModel::placeNewClip(const Clip& clip, bool topmost, const QString& what)
{
    const int free = freeVideoTrack(project_, clip.start, clip.duration, topmost);
    const int target = free >= 0 ? free : newVideoTrackIndex(project_, topmost);
    Track made;
    if (free < 0) {
        made.kind = TrackKind::video;
        made.name = nextTrackName(project_.tracks, TrackKind::video);
    }
    // A free track takes the clip as it is; a new track changes none of the others.
    const EditScope scope = free >= 0 ? onTrack(project_.tracks[free].id) : noTracks();
    const EditResult result = edit(QStringLiteral("Add clip"), scope, [&](Project& next) {
        if (free < 0)
            next.tracks.insert(target, made);
        next.tracks[target].clips.append(clip);
        resolveOverlaps(next, target, clip.id); // in time order; nothing lies under it
    });
    if (!result.changed)
        return shown(result);
    setSelection(Selection::clip(clip.id));
    const QString at = Timecode::string(clip.start, int(project_.settings.fps));
    const QString track = project_.tracks[target].name;
    setStatus(free >= 0 ? QStringLiteral("Added %1 on %2 at %3.").arg(what, track, at)
                        : QStringLiteral("Added %1 on a new track, %2, at %3: the other video tracks have "
                                         "clips there.")
                              .arg(what, track, at));
    interaction_->notePlaced(clip.id);
    return result;
}

} // namespace tx
