// Root of the catalogue effects: the 63 entries in index order (core, then the second catalogue,
// then the vocal tools), the 13 categories in menu order, the note names and the shared tempo.
// Every table is built once on first use and never changes; readable from any thread.
//
// The four-character codes are stored in project documents (AudioFX::harmonvale) and must never
// change. An entry whose kernel is not part of this build has no `make` and no parameters yet.
#pragma once

#include "audio/fx_effect_def.h"
#include "audio/shared_cell.h"

#include <QStringList>
#include <cstdint>

namespace tx {

namespace KalmoraFX {

std::uint32_t manufacturer();
// Beats per minute for the tempo-synced effects; 120, read at the start of every block.
SharedDouble& tempo();
const QStringList& categories();
inline const QString cantrelleCategory = QStringLiteral("Cantrelle");
const QList<FXSpec>& core();
const QList<FXSpec>& all();
int cantrelleCount();
const QStringList& keys();

// The first entry of all() whose code packs to subType; none for 0 or an unknown value.
const FXSpec* effectDef(std::uint32_t subType);
// The first entry with exactly that name (no case folding).
const FXSpec* specNamed(const QString& name);
// Hands all() and categories() to the effect index; false when the index was already frozen.
bool install();

} // namespace KalmoraFX

// One row of the index; the kernel, parameters, summary and presets come with the kernel's file.
FXSpec fxRow(const char* code, const char* name, const char* category, bool cantrelle = false);

} // namespace tx
