// The list of the catalogue effects: the 63 entries in index order (core, then the second
// catalogue, then the vocal tools) and the 13 categories in menu order. The list is built once, on
// first use, from each kernel's effectDef(), and never changes; readable from any thread. Kernel
// files never include this: what they share with the catalogue is in fx_row.h.
//
// The four-character codes are stored in project documents (AudioFX::harmonvale) and must never
// change.
#pragma once

#include "audio/audio_catalog.h"
#include "audio/fx_effect_def.h"
#include "audio/kernels/fx_row.h"

#include <QList>
#include <QStringList>
#include <cstdint>
#include <memory>

namespace tx::KalmoraFX {

std::uint32_t manufacturer();
const QStringList& categories();
const QList<FXSpec>& all();
int cantrelleCount();

// The first entry of all() whose code packs to subType; none for 0 or an unknown value.
const FXSpec* effectDef(std::uint32_t subType);
// The first entry with exactly that name (no case folding).
const FXSpec* specNamed(const QString& name);
// all() and categories() as one catalogue value, made once; the composition root hands it on.
const std::shared_ptr<const AudioCatalog>& catalog();

} // namespace tx::KalmoraFX
