// Connects the audio tap engine to the application: every project the live project stores is
// published to the playback taps, and every 2 seconds a health check on the main thread repairs
// taps whose effects produced bad numbers (at most 20 times a run) and, while the editor plays,
// logs one line of render statistics.
#pragma once

#include <QString>
#include <functional>

class QObject;

namespace tx {

class AudioHealth;
class AudioTapRegistry;
class LiveProject;
class MeterStore;

class AudioHealthWiring {
public:
    // What the check reads and where it writes; null or empty members are the process's own.
    struct Services {
        AudioTapRegistry* registry = nullptr;
        LiveProject* live = nullptr;
        AudioHealth* health = nullptr;
        MeterStore* meters = nullptr;
        std::function<bool()> playing; // the editor model's transport
        std::function<void(const QString& level, const QString& message)> note; // the log
    };

    static constexpr int intervalMS = 2000;
    static constexpr int maxRebuilds = 20;

    AudioHealthWiring();
    explicit AudioHealthWiring(Services services);

    // One check. Main thread.
    void tick();
    int fxRebuilds() const { return fxRebuilds_; }

    // Publishes the live project's changes to the shared registry and starts the check every
    // intervalMS on the main thread, its timer owned by `owner`.
    static void install(QObject* owner);

private:
    Services s_;
    int fxRebuilds_ = 0; // repairs made in this run
};

} // namespace tx
