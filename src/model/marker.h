// A named point on the timeline.
#pragma once

#include <QString>
#include <QUuid>

namespace tx {

struct Marker {
    QUuid id = QUuid::createUuid();
    double t = 0; // timeline seconds
    QString name;

    friend bool operator==(const Marker&, const Marker&) = default;
};

} // namespace tx
