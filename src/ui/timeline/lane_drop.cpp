#include "ui/timeline/lane_drop.h"

#include "editor/editor_model.h"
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
    const std::optional<MediaItem>& item = model_.dragMedia();
    if (!item) {
        dropX_ = x;
        return;
    }
    const Ghost candidate {trackIndex_, model_.dropStart(*item, x / model_.pps()), item->duration};
    // A pointer moving within one snapped position publishes nothing.
    if (model_.ghost() != candidate)
        model_.setGhost(candidate);
}

void LaneDrop::dropExited()
{
    dropX_.reset();
    if (model_.ghost() && model_.ghost()->trackIndex == trackIndex_)
        model_.setGhost(std::nullopt);
}

bool LaneDrop::performDrop(double x, const QList<QUrl>& files, const QStringList& texts)
{
    const double t = x / model_.pps();
    dropX_.reset();
    if (model_.ghost())
        model_.setGhost(std::nullopt);
    model_.setDragMedia(std::nullopt);
    if (!files.isEmpty()) {
        if (services_.dropFiles)
            services_.dropFiles(model_, files, trackIndex_, t);
        return true;
    }
    if (texts.isEmpty())
        return true;
    const auto parsed = Payload::parse(texts.first());
    if (!parsed)
        return true;
    const QList<Track>& tracks = model_.project().tracks;
    if (trackIndex_ < 0 || trackIndex_ >= tracks.size())
        return true;
    // The string is applied later: the lane's track is found again by id then, since tracks
    // removed or reordered meanwhile shift the indices.
    QPointer<EditorModel> model(&model_);
    const TimelineDropServices services = services_;
    QMetaObject::invokeMethod(
        &model_,
        [model, services, kind = parsed->first, value = parsed->second, trackID = tracks[trackIndex_].id, t] {
            if (!model)
                return;
            if (const std::optional<int> index = trackIndexOf(model->project(), trackID))
                applyPayload(*model, services, kind, value, *index, t);
        },
        Qt::QueuedConnection);
    return true;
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
        for (const MediaItem& item : model.project().media)
            if (item.id == *id) {
                model.place(item, trackIndex, t);
                return;
            }
        return;
    }
    if (kind != Payload::fx && kind != Payload::tr)
        return;
    const QList<Track>& tracks = model.project().tracks;
    if (trackIndex < 0 || trackIndex >= tracks.size())
        return; // the lane's track went away before the string arrived
    std::optional<QUuid> under;
    for (const Clip& clip : tracks[trackIndex].clips)
        if (clip.contains(t)) {
            under = clip.id;
            break;
        }
    if (!under)
        return;
    if (kind == Payload::fx) {
        if (services.effectByID)
            if (const auto preset = services.effectByID(value))
                model.apply(*preset, *under);
    } else if (services.transitionByID) {
        if (const auto preset = services.transitionByID(value))
            model.applyTransition(*preset, *under);
    }
}

} // namespace tx
