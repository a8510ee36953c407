// The drop handling of one track lane: the preview while something is dragged over the lane (the
// model's ghost for a media-bin drag, a line at the pointer for anything else) and the drop itself.
// x is in the lane's content coordinates (x = t·pps). The lane owns dropX; the ghost lives in the
// model and carries its track index, so it follows a drag from lane to lane. Main thread only.
#pragma once

#include "ui/timeline/timeline_drop_services.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>
#include <functional>
#include <optional>

namespace tx {

class EditorModel;
struct Project;

class LaneDrop {
public:
    LaneDrop(EditorModel& model, const TimelineDropServices& services, int trackIndex,
        std::optional<double>& dropX);

    void dropUpdated(double x);
    // Leaves a ghost alone that another lane has taken over meanwhile.
    void dropExited();
    // Files win over text; of several text items only the first counts. The text is applied later,
    // on the main thread's queue, against the project of that moment. Always accepts.
    bool performDrop(double x, const QList<QUrl>& files, const QStringList& texts);

    // Applies a parsed drag string to the lane of trackIndex at t seconds: "media" places the item,
    // "fx" and "tr" act on the clip under t on that track. Anything that does not resolve (an
    // unknown id, no clip, a track that no longer exists) does nothing.
    static void applyPayload(EditorModel& model, const TimelineDropServices& services, const QString& kind,
        const QString& value, int trackIndex, double t);

    // "fx" and "tr" strings acting on one clip; anything else, or a clip gone meanwhile, does nothing.
    static void applyToClip(EditorModel& model, const TimelineDropServices& services, const QString& kind,
        const QString& value, const QUuid& clipID);
    // Parses each string and runs apply for each that parses, later, on the main thread's queue
    // (never after the model is gone).
    using Apply = std::function<void(EditorModel&, const QString& kind, const QString& value)>;
    static void queueStrings(EditorModel& model, const QStringList& texts, const Apply& apply);
    // The index of the track with this id in the project, if it is still there.
    static std::optional<int> trackIndexOf(const Project& project, const QUuid& trackID);

private:
    EditorModel& model_;
    TimelineDropServices services_;
    int trackIndex_;
    std::optional<double>& dropX_;
};

} // namespace tx
