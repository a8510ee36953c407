// Renders one utterance into a 16-bit WAV file at the synthesiser's own rate and channel count,
// and reports the recording's length in seconds once, through `done`. Whichever comes first ends
// the rendering: the synthesiser's empty end buffer, its finish call plus 0.3 s (for buffers still
// in flight), or the watchdog, which checks every 0.5 s and ends a rendering 2 s after its last
// buffer once sound was written, or 20 s after the start when nothing ever came. A rendering that
// fails removes the file it started. Buffers arrive on the synthesiser's thread; the watchdog and
// the delayed finish run on the scheduler; every one of them takes the lock, so `done` runs
// exactly once, on whichever thread ended the rendering.
#pragma once

#include "platform/speech/speech_synthesizer.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace tx {

class Clock;
class Scheduler;

class SpeechRenderer : public std::enable_shared_from_this<SpeechRenderer> {
public:
    struct Result {
        std::optional<double> seconds; // the length written; none on failure
        QString error; // the failure's description
    };
    using Done = std::function<void(const Result&)>;

    static constexpr double finishDelay = 0.3;
    static constexpr double checkInterval = 0.5;
    static constexpr double stallLimit = 2.0;
    static constexpr double startLimit = 20.0;

    // Renders `utterance` to `path` (any file there is deleted first) and calls done once.
    static void render(SpeechSynthesizer& synth, Scheduler& scheduler, const Clock& clock,
        const Utterance& utterance, const QString& path, Done done);

    SpeechRenderer(Scheduler& scheduler, const Clock& clock, QString path, Done done);
    ~SpeechRenderer();

private:
    void received(const PcmBuffer& buffer);
    void finished();
    void check();
    // With the lock held: takes `done_` out and closes the file; the caller calls it unlocked.
    Done finishLocked(Result& result);

    struct State;
    Scheduler& scheduler_;
    const Clock& clock_;
    QString path_;
    std::unique_ptr<State> s_;
};

} // namespace tx
