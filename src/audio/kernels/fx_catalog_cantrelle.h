// The vocal-tool catalogue: ten effects, all in the "Cantrelle" category with the flag set.
#pragma once

#include "audio/fx_spec.h"

#include <QStringList>

namespace tx::FXCatalogCantrelle {

const QList<FXSpec>& specs();
const QStringList& keys();
const QString& cat();

} // namespace tx::FXCatalogCantrelle
