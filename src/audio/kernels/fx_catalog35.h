// The second catalogue: 29 effects in seven groups, concatenated in group order.
#pragma once

#include "audio/fx_effect_def.h"

#include <QStringList>

namespace tx::FXCatalog35 {

const QList<FXSpec>& vocal();
const QList<FXSpec>& cleanUp();
const QList<FXSpec>& space();
const QList<FXSpec>& modulation();
const QList<FXSpec>& dynamics();
const QList<FXSpec>& creative();
const QList<FXSpec>& repair();
const QList<FXSpec>& effectDefs();
const QStringList& keys();

} // namespace tx::FXCatalog35
