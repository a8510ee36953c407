// A transition catalogue entry as the editor model puts it on clips: the identifier and engine
// and parameters copied into a clip's transition, and the name shown in status texts.
#pragma once

#include <QMap>
#include <QString>

namespace tx {

struct TransitionPresetRef {
    QString id;
    QString name;
    QString category;
    QString engine;
    QMap<QString, double> params;
};

} // namespace tx
