// The program's catalogue effects: the catalogue of audio effects (an AudioCatalog value, built by
// a higher library) and the registry of the live kernels that the effect panels read their meters
// through. The composition root makes the one instance on the program's catalogue and hands it to
// what reaches catalogue effects: the audio edits' hooks (AudioEditHooks::effects, read by the
// effect menus, the panels, the mixer and the action recorder) and the builds' options (the taps
// make their processors from it and register their kernels with it). Look-ups hand out plain
// pointers into the catalogue, which lives as long as this. The catalogue is readable from any
// thread; registerKernel() and kernel() take a plain mutex and never run on the render thread.
#pragma once

#include "audio/audio_catalog.h"

#include <QHash>
#include <QString>
#include <QUuid>
#include <memory>
#include <mutex>

namespace tx {

class FXKernel;

class HVFX {
public:
    static inline const QString cantrelleCategory = QStringLiteral("Cantrelle");

    // On `catalog`; null: an empty catalogue.
    explicit HVFX(std::shared_ptr<const AudioCatalog> catalog = nullptr);
    HVFX(const HVFX&) = delete;
    HVFX& operator=(const HVFX&) = delete;

    const AudioCatalog& catalog() const { return *catalog_; }

    void registerKernel(const QUuid& fxID, const std::shared_ptr<FXKernel>& kernel);
    // The kernel registered for the effect, while it lives.
    std::shared_ptr<FXKernel> kernel(const QUuid& fxID) const;

private:
    const std::shared_ptr<const AudioCatalog> catalog_;
    mutable std::mutex liveMutex_;
    QHash<QUuid, std::weak_ptr<FXKernel>> live_; // guarded by liveMutex_
};

} // namespace tx
