// A sequence of the project that is not being edited, parked in `Project::otherSequences`.
#pragma once

#include "model/marker.h"
#include "model/project_settings.h"
#include "model/track.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

namespace tx {

struct SequenceStore {
    QUuid id = QUuid::createUuid();
    QString name;
    QList<Track> tracks;
    std::optional<QList<Marker>> markers;
    std::optional<ProjectSettings> settings; // only width and height are taken over on a switch

    friend bool operator==(const SequenceStore&, const SequenceStore&) = default;
};

} // namespace tx
