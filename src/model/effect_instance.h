// One video effect in a clip's effect stack: which engine draws it, with which animatable
// parameters (keyed by the engine's parameter keys), and how strongly.
#pragma once

#include "model/keyframed.h"

#include <QMap>
#include <QString>
#include <QUuid>

namespace tx {

struct EffectInstance {
    QUuid id = QUuid::createUuid();
    QString presetID; // preset or tool that made it ("auto.enhance", a catalogue id, ...)
    QString engine; // effect engine identifier
    QMap<QString, Keyframed> params;
    bool enabled = true;
    Keyframed mix {1.0}; // 0 none .. 1 full

    friend bool operator==(const EffectInstance&, const EffectInstance&) = default;
};

} // namespace tx
