/*
 * Keeps the effect catalogue and a mutex-guarded map from effect id to running kernel, held weakly
 * so that the map does not keep a kernel alive.
 */
#include "audio/hvfx.h"

#include "audio/fx_kernel.h"

namespace tx {

HVFX::HVFX(std::shared_ptr<const AudioCatalog> catalog)
    : catalog_(catalog ? std::move(catalog) : std::make_shared<const AudioCatalog>())
{
}

void HVFX::registerKernel(const QUuid& fxID, const std::shared_ptr<FXKernel>& kernel)
{
    std::lock_guard lock(liveMutex_);
    live_.insert(fxID, kernel);
    // Each registration also sweeps out entries whose kernel is gone.
    for (auto it = live_.begin(); it != live_.end();)
        it = it->expired() ? live_.erase(it) : std::next(it);
}

std::shared_ptr<FXKernel> HVFX::kernel(const QUuid& fxID) const
{
    std::lock_guard lock(liveMutex_);
    const auto it = live_.constFind(fxID);
    // Null for an unknown id and for a kernel already destroyed.
    return it == live_.constEnd() ? nullptr : it->lock();
}

} // namespace tx
