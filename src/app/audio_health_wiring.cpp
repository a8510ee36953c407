#include "audio_health_wiring.h"

#include "audio/audio_health.h"
#include "audio/audio_tap_registry.h"
#include "audio/meter_store.h"
#include "editor/editor_model.h"
#include "editor/live_project.h"
#include "model/error_log.h"

#include <QObject>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace tx {

AudioHealthWiring::AudioHealthWiring()
    : AudioHealthWiring(Services {})
{
}

AudioHealthWiring::AudioHealthWiring(Services services)
    : s_(std::move(services))
{
    if (!s_.registry)
        s_.registry = &AudioTapRegistry::shared();
    if (!s_.live)
        s_.live = &LiveProject::shared();
    if (!s_.health)
        s_.health = &AudioHealth::shared();
    if (!s_.meters)
        s_.meters = &MeterStore::shared();
    if (!s_.playing)
        s_.playing = [] {
            const EditorModel* model = EditorModel::shared();
            return model && model->playing();
        };
    if (!s_.note)
        s_.note
            = [](const QString& level, const QString& message) { ErrorLog::shared().note(level, message); };
}

void AudioHealthWiring::tick()
{
    // A rebuild makes the poisoned taps' processors afresh; the render side clears the mark when
    // it adopts the new snapshot. An effect that keeps failing is not rebuilt for ever.
    if (s_.registry->anyPoisoned() && fxRebuilds_ < maxRebuilds) {
        ++fxRebuilds_;
        s_.registry->publish(*s_.live->current());
        s_.note(QStringLiteral("audio"), QStringLiteral("An audio effect produced bad numbers; rebuilt it."));
    }
    // Read every time, so the next line covers only the last interval.
    const AudioHealth::Reading reading = s_.health->takeReading();
    const float loudest = s_.meters->takeLogPeak();
    if (!s_.playing())
        return;
    // QString::asprintf ignores the user's locale: the figures always read "1.5", never "1,5".
    s_.note(QStringLiteral("audio"),
        QString::asprintf("taps %d · buffers %d · starved %d · late %d · worst %.1f ms · loudest %.0f dB",
            int(s_.health->liveTaps()), int(reading.callbacks), int(reading.starved), int(reading.late),
            reading.worstMS, 20 * std::log10(std::max(1e-6, double(loudest)))));
}

void AudioHealthWiring::install(QObject* owner)
{
    LiveProject::shared().setPublisher(
        [](const Project& project) { AudioTapRegistry::shared().publish(project); });
    auto* timer = new QTimer(owner);
    timer->setInterval(intervalMS);
    QObject::connect(
        timer, &QTimer::timeout, timer, [wiring = AudioHealthWiring()]() mutable { wiring.tick(); });
    timer->start();
}

} // namespace tx
