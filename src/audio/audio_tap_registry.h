// The playback tap contexts of the process, held weakly in order of registration: every project
// change is published to them (LiveProject's publisher, main thread), and the application's health
// timer asks whether any of them produced bad numbers. Export contexts are never registered.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

namespace tx {

class TapContext;
struct Project;

class AudioTapRegistry {
public:
    // Created on first use; never destroyed.
    static AudioTapRegistry& shared();

    void add(const std::shared_ptr<TapContext>& context);
    // Rebuilds every live context from the project, in registration order, outside the lock.
    void publish(const Project& project);
    bool anyPoisoned() const;

private:
    mutable std::mutex lock_; // guards taps_ only
    std::vector<std::weak_ptr<TapContext>> taps_;

    void dropDead(); // lock_ held
};

} // namespace tx
