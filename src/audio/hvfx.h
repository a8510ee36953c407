// The look-up face of the audio effect catalogue (by code, by category), and the registry of live
// kernels that the effect panels read their meters through.
//
// The catalogue is a value (AudioCatalog) built by a higher library; the composition root hands it
// over with use() at start, before anything looks it up. Until then the face answers from an empty
// catalogue. Look-ups hand out plain pointers into the catalogue, so every catalogue handed over
// lives for the run of the program; a later use() replaces what later look-ups see. Readable from
// any thread. registerKernel() and kernel() take a plain mutex and never run on the render thread.
#pragma once

#include "audio/audio_catalog.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <memory>
#include <optional>
#include <utility>

namespace tx {

class HVFX {
public:
    static inline const QString cantrelleCategory = QStringLiteral("Cantrelle");

    // Makes `catalog` the one the look-ups below answer from. Any thread.
    static void use(std::shared_ptr<const AudioCatalog> catalog);
    // The catalogue in use (an empty one before use()).
    static const AudioCatalog& catalog();

    static const QList<FXSpec>& all() { return catalog().all(); }
    // The entry with that code (the first one when codes repeat); none when absent or unknown.
    static const FXSpec* effectDef(const std::optional<QString>& code) { return catalog().effectDef(code); }
    // Per category in menu order, the entries of that category in catalogue order.
    static QList<std::pair<QString, QList<FXSpec>>> byCategory() { return catalog().byCategory(); }

    static void registerKernel(const QUuid& fxID, const std::shared_ptr<FXKernel>& kernel);
    // The kernel registered for the effect, while it lives.
    static std::shared_ptr<FXKernel> kernel(const QUuid& fxID);
};

} // namespace tx
