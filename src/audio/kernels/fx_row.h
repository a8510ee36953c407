// What a catalogue kernel's file takes from the catalogue without depending on its list: the row
// it fills, the note names of the Key choices and the tempo the synced effects follow. The list
// (kalmora_fx) includes the kernels; the kernels include only this.
#pragma once

#include "audio/fx_effect_def.h"
#include "audio/shared_cell.h"

#include <QString>
#include <QStringList>

namespace tx {

// One row of the index; the kernel, parameters, summary and presets come with the kernel's file.
FXSpec fxRow(const char* code, const char* name, const char* category, bool cantrelle = false);

namespace KalmoraFX {

// Beats per minute for the tempo-synced effects; 120, read at the start of every block.
SharedDouble& tempo();
// The twelve note names from C, the values of every Key choice.
const QStringList& keys();
inline const QString cantrelleCategory = QStringLiteral("Cantrelle");

} // namespace KalmoraFX

} // namespace tx
