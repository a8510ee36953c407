// The transition leading into the clip that holds it, played over the clip's first `duration`
// seconds.
#pragma once

#include <QMap>
#include <QString>

namespace tx {

struct TransitionInstance {
    QString presetID;
    QString engine;
    double duration = 1.0; // seconds
    QMap<QString, double> params;

    friend bool operator==(const TransitionInstance&, const TransitionInstance&) = default;
};

} // namespace tx
