#include "tools/looks/look_targets.h"

#include "editor/editor_model.h"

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
    if (updateIn(project.tracks, id, change) || !project.otherSequences)
        return;
    for (SequenceStore& s : *project.otherSequences)
        if (updateIn(s.tracks, id, change))
            return;
}

QList<Clip> lookAPictureClips(const EditorModel& model)
{
    const Project& p = model.project();
    QList<Clip> out;
    for (const Track& t : p.tracks) {
        if (t.kind != TrackKind::video || t.locked)
            continue;
        for (const Clip& c : t.clips) {
            if (c.kind != Clip::ClipKind::media)
                continue;
            const std::optional<MediaItem> media = p.mediaItem(c.mediaID);
            if (media && media->hasVideo)
                out.append(c);
        }
    }
    return out;
}

bool lookAIsFullFramePlacement(const Clip& clip)
{
    const ClipTransform& t = clip.transform;
    return still(t.x) && still(t.y) && still(t.scale) && still(t.rotation) && std::abs(t.x.value) < 0.5
        && std::abs(t.y.value) < 0.5 && std::abs(t.scale.value - 1) < 0.001
        && std::abs(t.rotation.value) < 0.01 && !clip.mask.enabled;
}

bool lookAShapeDiffers(const EditorModel& model, const Clip& clip, std::optional<SizeD> frame)
{
    const std::optional<MediaItem> media = model.project().mediaItem(clip.mediaID);
    if (!media || !(media->size.width > 0) || !(media->size.height > 0))
        return false;
    const SizeD f = frame.value_or(model.project().settings.renderSize());
    if (!(f.width > 0) || !(f.height > 0))
        return false;
    return std::abs((media->size.width / media->size.height) / (f.width / f.height) - 1) > 0.02;
}

std::optional<QList<Clip>> lookATargets(EditorModel& model, bool everyClip)
{
    if (everyClip) {
        QList<Clip> clips = lookAPictureClips(model);
        if (clips.isEmpty()) {
            model.setStatus(QStringLiteral("There are no video or photo clips on this timeline yet."));
            return std::nullopt;
        }
        return clips;
    }
    const std::optional<Clip> selected = model.selectedClip();
    if (!selected || selected->kind != Clip::ClipKind::media) {
        model.alert(QStringLiteral("Select a clip first"),
            QStringLiteral("Click a video or photo clip on the timeline, then choose this again."));
        return std::nullopt;
    }
    return QList<Clip> {*selected};
}

} // namespace tx
