/*
 * Keeps weak references, so registering a context never prolongs its life; expired entries are
 * swept out whenever one is added or the project is published. Publishing takes strong references
 * under the lock and rebuilds from that list after releasing it.
 */
#include "audio/audio_tap_registry.h"

#include "audio/tap_context.h"

#include <algorithm>

namespace tx {

AudioTapRegistry& AudioTapRegistry::shared()
{
    static auto* registry = new AudioTapRegistry;
    return *registry;
}

void AudioTapRegistry::dropDead()
{
    std::erase_if(taps_, [](const std::weak_ptr<TapContext>& w) { return w.expired(); });
}

void AudioTapRegistry::add(const std::shared_ptr<TapContext>& context)
{
    std::lock_guard guard(lock_);
    dropDead();
    taps_.push_back(context);
}

void AudioTapRegistry::publish(const Project& project)
{
    std::vector<std::shared_ptr<TapContext>> live;
    {
        std::lock_guard guard(lock_);
        dropDead();
        live.reserve(taps_.size());
        for (const auto& w : taps_)
            if (auto ctx = w.lock())
                live.push_back(std::move(ctx));
    }
    // A slow build never holds up registration.
    for (const auto& ctx : live)
        ctx->rebuild(project);
}

bool AudioTapRegistry::anyPoisoned() const
{
    std::lock_guard guard(lock_);
    return std::any_of(taps_.begin(), taps_.end(), [](const std::weak_ptr<TapContext>& w) {
        // A context that died since the last sweep yields null and counts as healthy; this const
        // method can't sweep.
        const auto ctx = w.lock();
        return ctx && ctx->needsRebuild();
    });
}

} // namespace tx
