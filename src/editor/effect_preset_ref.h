// An effect or look preset as the editor model applies it: its identifier, its display name and
// the effect layers it adds. The preset library builds these from its catalogue (layers whose
// engine is unknown are already left out); the model never looks presets up itself.
#pragma once

#include "model/effect_instance.h"

#include <QList>
#include <QString>

namespace tx {

struct EffectPresetRef {
    QString id;
    QString name;
    QList<EffectInstance> layers; // in stack order, parameters already merged with the defaults

    // New instances of the layers, each with a new identifier.
    QList<EffectInstance> instances() const
    {
        QList<EffectInstance> out = layers;
        for (EffectInstance& e : out)
            e.id = QUuid::createUuid();
        return out;
    }
};

} // namespace tx
