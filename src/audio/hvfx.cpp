#include "audio/hvfx.h"

#include <QHash>
#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace tx {

namespace {

struct State {
    std::atomic<const AudioCatalog*> current {nullptr};
    std::mutex useMutex;
    std::vector<std::shared_ptr<const AudioCatalog>> kept; // guarded by useMutex; never shrinks

    std::mutex liveMutex;
    QHash<QUuid, std::weak_ptr<FXKernel>> live;
};

State& state()
{
    static State s;
    return s;
}

} // namespace

void HVFX::use(std::shared_ptr<const AudioCatalog> catalog)
{
    if (!catalog)
        return;
    State& s = state();
    std::lock_guard lock(s.useMutex);
    s.current.store(catalog.get(), std::memory_order_release);
    if (std::find(s.kept.begin(), s.kept.end(), catalog) == s.kept.end())
        s.kept.push_back(std::move(catalog));
}

const AudioCatalog& HVFX::catalog()
{
    static const AudioCatalog empty;
    const AudioCatalog* c = state().current.load(std::memory_order_acquire);
    return c ? *c : empty;
}

void HVFX::registerKernel(const QUuid& fxID, const std::shared_ptr<FXKernel>& kernel)
{
    State& s = state();
    std::lock_guard lock(s.liveMutex);
    s.live.insert(fxID, kernel);
    for (auto it = s.live.begin(); it != s.live.end();)
        it = it->expired() ? s.live.erase(it) : std::next(it);
}

std::shared_ptr<FXKernel> HVFX::kernel(const QUuid& fxID)
{
    State& s = state();
    std::lock_guard lock(s.liveMutex);
    const auto it = s.live.constFind(fxID);
    return it == s.live.constEnd() ? nullptr : it->lock();
}

} // namespace tx
