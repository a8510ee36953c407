// The vocal-tool catalogue: ten effects, all in the "Cantrelle" category with the flag set.
#pragma once

#include "audio/fx_effect_def.h"

#include <QStringList>

namespace tx::FXCatalogCantrelle {

const QList<FXSpec>& effectDefs();
const QStringList& keys();
const QString& cat();

} // namespace tx::FXCatalogCantrelle
