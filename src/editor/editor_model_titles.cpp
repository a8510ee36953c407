// Title and solid-colour clips added at the playhead.
#include "editor/clip_scope.h"
#include "editor/editor_model.h"
#include "editor/editor_services.h"
#include "editor/recorded_edit.h"
#include "editor/title_template.h"

#include <algorithm>

namespace tx {

namespace {

// A new clip never goes onto a locked track, where it would cut or remove the clips it covers:
// the topmost (or bottom-most) unlocked video track takes it. -1 when there is none; *anyVideo
// tells whether the project has a video track at all.
int targetTrack(const Project& project, bool topmost, bool* anyVideo)
{
    *anyVideo = false;
    int found = -1;
    for (int i = 0; i < project.tracks.size(); ++i) {
        const Track& t = project.tracks[i];
        if (t.kind != TrackKind::video)
            continue;
        *anyVideo = true;
        if (t.locked)
            continue;
        if (topmost && found < 0)
            found = i;
        else if (!topmost)
            found = i;
    }
    return found;
}

} // namespace

EditResult EditorModel::addTitle(const TitleTemplate& title)
{
    bool anyVideo = false;
    const int target = targetTrack(project_, true, &anyVideo);
    if (!anyVideo)
        return EditResult::unchanged();
    if (target < 0)
        return shown(EditResult::refused(QStringLiteral(
            "Every video track is locked, so the title has nowhere to go. Unlock one first.")));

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

    return placeNewClip(clip, target);
}

EditResult EditorModel::addSolid(const RGBA& color, const QString& name)
{
    bool anyVideo = false;
    const int target = targetTrack(project_, false, &anyVideo);
    if (!anyVideo)
        return EditResult::unchanged();
    if (target < 0)
        return shown(EditResult::refused(QStringLiteral(
            "Every video track is locked, so the colour has nowhere to go. Unlock one first.")));

    Clip clip;
    clip.name = name;
    clip.start = playheadFrame();
    clip.inPoint = 0;
    clip.duration = 5; // seconds
    clip.kind = Clip::ClipKind::color;
    clip.solid = color;
    return placeNewClip(clip, target);
}

EditResult EditorModel::placeNewClip(const Clip& clip, int target)
{
    const EditResult result
        = edit(QStringLiteral("Add clip"), onTrack(project_.tracks[target].id), [&](Project& next) {
              next.tracks[target].clips.append(clip);
              resolveOverlaps(next, target, clip.id);
          });
    setSelection(Selection::clip(clip.id));
    return result;
}

} // namespace tx
