/*
 * Shows where a drag over one track lane would land, and carries out the drop. A drag of a media
 * item sets the model's shared ghost, and other drags set the lane's own dropX. A drop clears
 * both, then hands files on directly or queues the first text. Queued texts come back through
 * applyPayload, which places media on the track and sends effects and transitions to applyToClip.
 */
#include "ui/timeline/lane_drop.h"
#include "editor/refusal.h"

#include "editor/editor_model.h"
#include "editor/interaction.h"
#include "editor/viewport.h"
#include "ui/kit/payload.h"

#include <QPointer>

namespace tx {

LaneDrop::LaneDrop(
    EditorModel& model, const TimelineDropServices& services, int trackIndex, std::optional<double>& dropX)
    : model_(model)
    , services_(services)
    , trackIndex_(trackIndex)
    , dropX_(dropX)
{
}

void LaneDrop::dropUpdated(double x)
{
    const std::optional<MediaItem>& item = model_.interaction().dragMedia();
    if (!item) {
        dropX_ = x;
        return;
    }
    // The pointer's x becomes seconds through pps (300 points at 50 points per second is 6 s), and
    // the model's dropStart turns that into the start the ghost shows.
    const Ghost candidate {trackIndex_, model_.dropStart(*item, x / model_.viewport().pps()), item->duration};
    // A pointer moving within one snapped position publishes nothing.
    if (model_.interaction().ghost() != candidate)
        model_.interaction().setGhost(candidate);
}

void LaneDrop::dropExited()
{
    dropX_.reset();
    // The next lane may already have set its ghost when this lane hears that the drag has left;
    // clearing without comparing the track index would wipe that new ghost.
    if (model_.interaction().ghost() && model_.interaction().ghost()->trackIndex == trackIndex_)
        model_.interaction().setGhost(std::nullopt);
}

bool LaneDrop::performDrop(double x, const QList<QUrl>& files, const QStringList& texts)
{
    // The drag state is cleared before anything is applied, so the early returns below can't leave
    // a ghost, a pointer line or a dragged item behind.
    const double t = x / model_.viewport().pps();
    dropX_.reset();
    if (model_.interaction().ghost())
        model_.interaction().setGhost(std::nullopt);
    model_.interaction().setDragMedia(std::nullopt);
    if (!files.isEmpty()) {
        if (services_.dropFiles)
            services_.dropFiles(model_, files, trackIndex_, t);
        return true;
    }
    // The result says the drop was accepted, not that it changed anything: an empty drop or a
    // track index out of range also returns true.
    if (texts.isEmpty())
        return true;
    const QList<Track>& tracks = model_.project().tracks;
    if (trackIndex_ < 0 || trackIndex_ >= tracks.size())
        return true;
    // The string is applied later: the lane's track is found again by id then, since tracks
    // removed or reordered meanwhile shift the indices.
    queueStrings(model_, {texts.first()},
        [services = services_, trackID = tracks[trackIndex_].id, t](
            EditorModel& model, const QString& kind, const QString& value) {
            // The lambda holds copies of the services, the track id and the time and uses no
            // member, so this LaneDrop may be gone when it runs. If the track has been deleted,
            // nothing happens.
            if (const std::optional<int> index = trackIndexOf(model.project(), trackID))
                applyPayload(model, services, kind, value, *index, t);
        });
    return true;
}

void LaneDrop::queueStrings(EditorModel& model, const QStringList& texts, const Apply& apply)
{
    // The queued call may run after the model has been destroyed; the QPointer is null by then and
    // the call does nothing. Strings that don't parse are skipped and the others keep their order.
    QPointer<EditorModel> guard(&model);
    for (const QString& text : texts)
        if (const auto parsed = Payload::parse(text))
            QMetaObject::invokeMethod(
                &model,
                [guard, apply, kind = parsed->first, value = parsed->second] {
                    if (guard)
                        apply(*guard, kind, value);
                },
                Qt::QueuedConnection);
}

std::optional<int> LaneDrop::trackIndexOf(const Project& project, const QUuid& trackID)
{
    for (int i = 0; i < project.tracks.size(); ++i)
        if (project.tracks[i].id == trackID)
            return i;
    return std::nullopt;
}

void LaneDrop::applyPayload(EditorModel& model, const TimelineDropServices& services, const QString& kind,
    const QString& value, int trackIndex, double t)
{
    if (kind == Payload::media) {
        const std::optional<QUuid> id = Payload::parseUuid(value);
        if (!id)
            return;
        // The string carries only an id, so the item is looked up in the project as it is now; one
        // removed since the drag began is silently dropped.
        for (const MediaItem& item : model.project().media)
            if (item.id == *id) {
                showRefusal(model, model.place(item, trackIndex, t));
                return;
            }
        return;
    }
    if (kind != Payload::fx && kind != Payload::tr)
        return;
    const QList<Track>& tracks = model.project().tracks;
    if (trackIndex < 0 || trackIndex >= tracks.size())
        return; // the lane's track went away before the string arrived
    // Only the clip's id is kept from the search, and applyToClip checks it against the model
    // again. With no clip under t nothing happens, unlike FxLane::applyAt, which shows a hint.
    std::optional<QUuid> under;
    for (const Clip& clip : tracks[trackIndex].clips)
        if (clip.contains(t)) {
            under = clip.id;
            break;
        }
    if (under)
        applyToClip(model, services, kind, value, *under);
}

void LaneDrop::applyToClip(EditorModel& model, const TimelineDropServices& services, const QString& kind,
    const QString& value, const QUuid& clipID)
{
    // Callers may pass an id found earlier, so the clip is checked first; if it is gone, no preset
    // is looked up and no refusal is shown.
    if (!model.locate(clipID))
        return;
    if (kind == Payload::fx) {
        if (services.effectByID)
            if (const auto preset = services.effectByID(value))
                showRefusal(model, model.apply(*preset, clipID));
    } else if (kind == Payload::tr && services.transitionByID) {
        // An id that matches no preset does nothing, while a refusal by the model is passed on to
        // showRefusal.
        if (const auto preset = services.transitionByID(value))
            showRefusal(model, model.applyTransition(*preset, clipID));
    }
}

} // namespace tx
