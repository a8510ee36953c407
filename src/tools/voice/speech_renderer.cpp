/*
 * Streams the synthesiser's buffers into a WAV file while three ways of ending compete.
 * State::cont doubles as the running flag: whoever moves it out in finishLocked() makes the one
 * call of the callback, and latecomers find it empty and leave. The finish callback and the
 * watchdog tasks hold shared pointers that keep the renderer alive; the buffer callback holds only
 * a weak one.
 */
#include "tools/voice/speech_renderer.h"

#include "platform/sys/clock.h"
#include "platform/sys/scheduler.h"
#include "tools/voice/speech_maker.h"
#include "tools/voice/wav_stream.h"

#include <QFile>
#include <mutex>

namespace tx {

struct SpeechRenderer::State {
    std::mutex lock;
    WavStream file;
    std::int64_t frames = 0;
    // The first buffer's rate replaces this before any frame is counted, so a reported length
    // never rests on it.
    double rate = 22050.0;
    Done cont; // set exactly while the rendering runs
    // Clock time of the latest buffer, or of construction until one comes; check() measures the
    // quiet from here.
    double lastBuffer = 0;
    QString failure;
    bool started = false; // the file was created
};

SpeechRenderer::SpeechRenderer(Scheduler& scheduler, const Clock& clock, QString path, Done done)
    : scheduler_(scheduler)
    , clock_(clock)
    , path_(std::move(path))
    , s_(std::make_unique<State>())
{
    s_->cont = std::move(done);
    s_->lastBuffer = clock_.now();
}

SpeechRenderer::~SpeechRenderer() = default;

void SpeechRenderer::render(SpeechSynthesizer& synth, Scheduler& scheduler, const Clock& clock,
    const Utterance& utterance, const QString& path, Done done)
{
    // finishLocked() deletes only a file this rendering started, so an older one would outlive a
    // rendering that gets no sound.
    QFile::remove(path);
    auto renderer = std::make_shared<SpeechRenderer>(scheduler, clock, path, std::move(done));
    std::weak_ptr<SpeechRenderer> weak = renderer;
    synth.write(
        utterance,
        [weak](const PcmBuffer& buffer) {
            if (auto r = weak.lock())
                r->received(buffer);
        },
        [renderer] { renderer->finished(); });
    scheduler.post(
        [renderer] { renderer->scheduler_.after(checkInterval, [renderer] { renderer->check(); }); });
}

void SpeechRenderer::received(const PcmBuffer& buffer)
{
    Done done;
    Result result;
    {
        std::lock_guard guard(s_->lock);
        if (!s_->cont)
            return;
        s_->lastBuffer = clock_.now();
        if (buffer.frames() == 0) {
            done = finishLocked(result);
        } else {
            QString error;
            bool ok = true;
            if (!s_->file.isOpen()) {
                s_->rate = buffer.sampleRate;
                // Set before open(), so a file that was created but whose header could not be
                // written is removed as well.
                s_->started = true;
                ok = s_->file.open(path_, int(buffer.sampleRate), buffer.channels, &error);
            }
            if (ok)
                ok = s_->file.append(buffer.samples, &error);
            if (ok) {
                s_->frames += buffer.frames();
            } else {
                s_->failure = error;
                done = finishLocked(result);
            }
        }
    }
    if (done)
        done(result);
}

void SpeechRenderer::finished()
{
    {
        // Once the rendering has ended its caller may let the scheduler go; touch it no more.
        std::lock_guard guard(s_->lock);
        if (!s_->cont)
            return;
    }
    auto self = shared_from_this();
    scheduler_.post([self] {
        self->scheduler_.after(finishDelay, [self] {
            Done done;
            Result result;
            {
                // The rendering may have ended during the delay; finishLocked() then returns an
                // empty function and nothing is called.
                std::lock_guard guard(self->s_->lock);
                done = self->finishLocked(result);
            }
            if (done)
                done(result);
        });
    });
}

void SpeechRenderer::check()
{
    Done done;
    Result result;
    {
        std::lock_guard guard(s_->lock);
        if (!s_->cont)
            return;
        const double quiet = clock_.now() - s_->lastBuffer;
        // After 3 s of quiet a rendering with frames ends, while one without frames waits on until
        // 20 s have passed.
        if ((s_->frames > 0 && quiet > stallLimit) || quiet > startLimit)
            done = finishLocked(result);
    }
    if (done) {
        done(result);
        return;
    }
    auto self = shared_from_this();
    scheduler_.after(checkInterval, [self] { self->check(); });
}

SpeechRenderer::Done SpeechRenderer::finishLocked(Result& result)
{
    Done done = std::exchange(s_->cont, {});
    if (!done)
        return {};
    // Closing comes before the removal below, because some platforms refuse to delete an open
    // file.
    s_->file.close();
    // A write error outranks frames already counted: it leaves `seconds` unset, so the partial
    // file goes. Otherwise 44100 frames at 22050 Hz give 2 s.
    if (!s_->failure.isEmpty())
        result.error = s_->failure;
    else if (s_->frames > 0)
        result.seconds = double(s_->frames) / s_->rate;
    else
        result.error = SpeechMaker::silentFailure;
    // A failed recording is of no use and would only fill the folder.
    if (!result.seconds && s_->started)
        QFile::remove(path_);
    return done;
}

} // namespace tx
