/*
 * Takes one of two paths: files go straight to the dropFiles service with the time under the
 * pointer, otherwise each text that parses as a media payload queues a placement on the model's
 * event loop. Both paths end by clearing the model's drag media and returning true.
 */
#include "ui/timeline/new_track_drop.h"
#include "editor/refusal.h"

#include "editor/editor_model.h"
#include "editor/interaction.h"
#include "editor/viewport.h"
#include "ui/kit/payload.h"

#include <QPointer>

namespace tx {

bool NewTrackDrop::perform(EditorModel& model, const TimelineDropServices& services, double x,
    const QList<QUrl>& files, const QStringList& texts)
{
    const double t = x / model.viewport().pps();
    if (!files.isEmpty()) {
        if (services.dropFiles)
            services.dropFiles(model, files, std::nullopt, t);
        model.interaction().setDragMedia(std::nullopt);
        return true;
    }
    QPointer<EditorModel> target(&model);
    for (const QString& text : texts) {
        const auto parsed = Payload::parse(text);
        if (!parsed || parsed->first != Payload::media)
            continue;
        const std::optional<QUuid> id = Payload::parseUuid(parsed->second);
        if (!id)
            continue;
        QMetaObject::invokeMethod(
            &model,
            [target, id = *id] {
                // This runs after perform has returned, so the item is looked up by id only now,
                // and an id the project does not hold places nothing.
                if (!target)
                    return;
                for (const MediaItem& item : target->project().media)
                    if (item.id == id) {
                        showRefusal(*target,
                            target->placeOnNewTrack(item, target->dropStart(item, target->playhead())));
                        return;
                    }
            },
            Qt::QueuedConnection);
    }
    model.interaction().setDragMedia(std::nullopt);
    return true;
}

} // namespace tx
