/*
 * Finds the clips a look command may work on and writes changes back to them by identifier. Clips
 * are handed out as copies, so a caller that wants to change one goes through lookAUpdate with the
 * project being edited. lookATargets is the entry point for commands: it shows its own refusal and
 * returns either clips or that refusal.
 */
#include "tools/looks/look_targets.h"

#include "editor/editor_document.h"
#include "editor/refusal.h"

#include <cmath>

namespace tx {

namespace {

bool updateIn(QList<Track>& tracks, const QUuid& id, const std::function<void(Clip&)>& change)
{
    for (Track& t : tracks)
        for (Clip& c : t.clips)
            if (c.id == id) {
                change(c);
                return true;
            }
    return false;
}

bool still(const Keyframed& k)
{
    return k.keys.isEmpty();
}

} // namespace

void lookAUpdate(Project& project, const QUuid& id, const std::function<void(Clip&)>& change)
{
    // The parked sequences are searched only when the current tracks lack the clip and such
    // sequences exist.
    if (updateIn(project.tracks, id, change) || !project.otherSequences)
        return;
    for (SequenceStore& s : *project.otherSequences)
        if (updateIn(s.tracks, id, change))
            return;
}

EditScope lookAScope()
{
    return EditScope::of(TrackKind::video);
}

QList<Clip> lookAPictureClips(const EditorDocument& model)
{
    const Project& p = model.project();
    const EditScope scope = lookAScope();
    QList<Clip> out;
    for (const Track& t : p.tracks) {
        if (!scope.allows(t))
            continue;
        for (const Clip& c : t.clips) {
            if (c.kind != Clip::ClipKind::media)
                continue;
            // A clip whose media item is no longer found is left out, as is one without pictures.
            const std::optional<MediaItem> media = p.mediaItem(c.mediaID);
            if (media && media->hasVideo)
                out.append(c);
        }
    }
    return out;
}

// A value with keyframes fails at once, even if its keys hold the neutral value. The small
// tolerances let rounding through: a scale of 1.0005 passes, 1.002 does not.
bool lookAIsFullFramePlacement(const Clip& clip)
{
    const ClipTransform& t = clip.transform;
    return still(t.x) && still(t.y) && still(t.scale) && still(t.rotation) && std::abs(t.x.value) < 0.5
        && std::abs(t.y.value) < 0.5 && std::abs(t.scale.value - 1) < 0.001
        && std::abs(t.rotation.value) < 0.01 && !clip.mask.enabled;
}

bool lookAShapeDiffers(const EditorDocument& model, const Clip& clip, std::optional<SizeD> frame)
{
    const std::optional<MediaItem> media = model.project().mediaItem(clip.mediaID);
    if (!media || !(media->size.width > 0) || !(media->size.height > 0))
        return false;
    const SizeD f = frame.value_or(model.project().settings.renderSize());
    if (!(f.width > 0) || !(f.height > 0))
        return false;
    // The ratios are compared by quotient: 1920x1088 in a 16:9 frame gives about 0.993, which is
    // within 2 % and counts as the same shape, while 1920x1080 in 1080x1920 gives about 3.16 and
    // differs.
    return std::abs((media->size.width / media->size.height) / (f.width / f.height) - 1) > 0.02;
}

LookTargets lookATargets(EditorDocument& model, bool everyClip)
{
    // Shows the refusal before returning it, so callers must not show it again. An empty clip list
    // is their sign to stop.
    const auto refuse = [&model](const QString& why, RefusalShown where = RefusalShown::statusLine,
                            const QString& message = {}) {
        LookTargets none {{}, EditResult::refused(why)};
        showRefusal(model, none.refusal, where, message);
        return none;
    };
    if (everyClip) {
        // Tested before the clips are collected, because locked tracks yield none and the user
        // would be told that the timeline has no clips.
        if (lookAScope().shutOut(model.project()))
            return refuse(EditorDocument::lockedRefusal);
        QList<Clip> clips = lookAPictureClips(model);
        if (clips.isEmpty())
            return refuse(QStringLiteral("There are no video or photo clips on this timeline yet."));
        return {clips};
    }
    const std::optional<Clip> selected = model.selectedClip();
    if (!selected || selected->kind != Clip::ClipKind::media)
        return refuse(QStringLiteral("Select a clip first"), RefusalShown::alert,
            QStringLiteral("Click a video or photo clip on the timeline, then choose this again."));
    // The lock test applies only when the clip is found on the current tracks.
    if (const auto at = model.locate(selected->id); at && model.project().tracks[at->track].locked)
        return refuse(EditorDocument::lockedRefusal);
    return {{*selected}};
}

} // namespace tx
