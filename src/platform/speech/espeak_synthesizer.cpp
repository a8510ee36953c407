/*
 * Turns text into PCM through the eSpeak NG library and speaks previews through a separate
 * espeak-ng process. write() and voices() post jobs to one detached thread; the library returns
 * samples through a static callback, which finds the running job's receiver in the engine.
 * voices() blocks until its job has run, while write() returns at once and its callbacks run on
 * that thread. speak() and stop() bypass the queue: they manage one child process and its
 * completion callback.
 */
#include "platform/speech/espeak_synthesizer.h"

#include <espeak-ng/speak_lib.h>

#include <QPointer>
#include <QProcess>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <thread>

namespace tx {

// The thread that owns the library; jobs run in the order they were queued.
struct EspeakSynthesizer::Engine {
    // Guards jobs alone; sampleRate and current need no lock, as they are used only on the engine
    // thread once it runs.
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> jobs;
    int sampleRate = 0; // 0: the library did not start (no data files)
    std::thread thread;

    // The synthesis running now hands its pieces here; engine thread only.
    SpeechSynthesizer::BufferCallback* current = nullptr;

    Engine()
    {
        thread = std::thread([this] { loop(); });
        thread.detach();
        // Posted from the constructor, so it is the first job and every later one finds sampleRate
        // settled.
        post([this] {
            const int rate
                = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 200, nullptr, espeakINITIALIZE_DONT_EXIT);
            sampleRate = rate > 0 ? rate : 0;
            if (sampleRate)
                espeak_SetSynthCallback(&Engine::received);
        });
    }

    // The library keeps global state: one engine for the whole program, started on first use
    // and never torn down (its thread ends with the process).
    static std::shared_ptr<Engine> shared()
    {
        // The heap-held pointer is never deleted, so the detached thread and the raw Engine
        // pointers in queued jobs stay valid even while the program exits.
        static auto* engine = new std::shared_ptr<Engine>(std::make_shared<Engine>());
        return *engine;
    }

    void post(std::function<void()> job)
    {
        {
            std::lock_guard lock(mutex);
            jobs.push_back(std::move(job));
        }
        wake.notify_all();
    }

    void loop()
    {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(mutex);
                wake.wait(lock, [this] { return !jobs.empty(); });
                job = std::move(jobs.front());
                jobs.pop_front();
            }
            // Runs with the mutex released, so other threads can post during a long synthesis.
            job();
        }
    }

    static int received(short* wav, int count, espeak_EVENT* events)
    {
        auto* self = events ? static_cast<Engine*>(events->user_data) : nullptr;
        // The library passes a null wav at the end of a synthesis; returning 0 tells it to carry
        // on.
        if (!self || !self->current || !wav || count <= 0)
            return 0;
        PcmBuffer buffer;
        buffer.channels = 1;
        buffer.sampleRate = self->sampleRate;
        buffer.samples.resize(std::size_t(count));
        // Scales to -1 up to just under 1: -32768 gives -1.0, 16384 gives 0.5.
        for (int i = 0; i < count; ++i)
            buffer.samples[std::size_t(i)] = float(wav[i]) / 32768.0f;
        (*self->current)(buffer);
        return 0;
    }

    // Engine thread.
    void synthesise(const Utterance& u, SpeechSynthesizer::BufferCallback& buffer)
    {
        if (!sampleRate)
            return;
        // Voice, rate and pitch persist in the library between calls, so each job sets all three;
        // an unknown voice falls back to "en".
        const QByteArray voice = u.voiceID.isEmpty() ? QByteArray("en") : u.voiceID.toUtf8();
        if (espeak_SetVoiceByName(voice.constData()) != EE_OK)
            espeak_SetVoiceByName("en");
        espeak_SetParameter(espeakRATE, EspeakSynthesizer::wordsPerMinute(u.rate), 0);
        espeak_SetParameter(espeakPITCH, EspeakSynthesizer::espeakPitch(u.pitch), 0);
        const QByteArray text = u.text.toUtf8();
        // Synchronous mode calls received() from inside espeak_Synth, so the caller's callback
        // need only be reachable until that returns. The last argument comes back as
        // events->user_data, and the size includes the terminating zero.
        current = &buffer;
        espeak_Synth(text.constData(), std::size_t(text.size()) + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8,
            nullptr, this);
        current = nullptr;
    }
};

// The preview: one espeak-ng process at a time, on the main thread.
struct EspeakSynthesizer::Live {
    QPointer<QProcess> process;
    Done done;

    // Clears process and disconnects before killing, so the kill cannot re-enter through the
    // finished handler. deleteLater is needed because this may run inside one of the process's own
    // signals. done is emptied before it is called, so it runs once and may start another preview.
    void end()
    {
        if (process) {
            QProcess* p = process;
            process = nullptr;
            p->disconnect();
            p->kill();
            p->waitForFinished(1000);
            p->deleteLater();
        }
        if (Done d = std::exchange(done, {}))
            d();
    }
};

EspeakSynthesizer::EspeakSynthesizer()
    : engine_(Engine::shared())
    , live_(std::make_unique<Live>())
{
}

EspeakSynthesizer::~EspeakSynthesizer()
{
    // Drops the callback first, so destruction ends a preview without calling done.
    if (live_->process) {
        live_->done = {};
        live_->end();
    }
}

int EspeakSynthesizer::wordsPerMinute(double rate)
{
    // std::clamp would let NaN through to lround, so any non-finite rate, infinity included,
    // becomes the default first.
    const double r = std::clamp(std::isfinite(rate) ? rate : defaultRate, minimumRate, maximumRate);
    return int(std::lround(80.0 + r * 190.0));
}

int EspeakSynthesizer::espeakPitch(double multiplier)
{
    const double m = std::clamp(std::isfinite(multiplier) ? multiplier : 1.0, 0.5, 2.0);
    // For example, 1.5 gives 50 + 50 × 0.585 = 79.2, rounded to 79.
    return std::clamp(int(std::lround(50.0 + 50.0 * std::log2(m))), 0, 100);
}

QString EspeakSynthesizer::bcp47(const QString& espeakLanguage)
{
    QStringList parts = espeakLanguage.split(QLatin1Char('-'), Qt::SkipEmptyParts);
    // Only the region right after the language is upper case; private parts ("x-rp") stay.
    if (parts.size() > 1 && parts[1].size() == 2)
        parts[1] = parts[1].toUpper();
    return parts.join(QLatin1Char('-'));
}

QList<SynthVoice> EspeakSynthesizer::voices()
{
    // Shared because std::function needs a copyable job and a promise can only be moved. Calling
    // voices() from a write() callback would deadlock, the engine thread waiting for itself.
    auto promise = std::make_shared<std::promise<QList<SynthVoice>>>();
    std::future<QList<SynthVoice>> result = promise->get_future();
    Engine* engine = engine_.get();
    engine_->post([engine, promise] {
        QList<SynthVoice> list;
        if (engine->sampleRate) {
            const espeak_VOICE** all = espeak_ListVoices(nullptr);
            for (int i = 0; all && all[i]; ++i) {
                const espeak_VOICE* v = all[i];
                if (!v->identifier || !v->name || !v->languages)
                    continue;
                SynthVoice voice;
                voice.id = QString::fromUtf8(v->identifier);
                voice.name = QString::fromUtf8(v->name);
                // Conversion stops at the first zero byte, so only the voice's first listed
                // language is taken.
                voice.langCode = bcp47(QString::fromUtf8(v->languages + 1)); // after the priority byte
                list.append(voice);
            }
        }
        promise->set_value(list);
    });
    return result.get();
}

void EspeakSynthesizer::write(const Utterance& utterance, BufferCallback buffer, Done finished)
{
    Engine* engine = engine_.get();
    // Captures the engine and copies, not this, so a queued job outlives the synthesizer. An empty
    // buffer follows the last piece, even when nothing was synthesised.
    engine_->post([engine, utterance, buffer = std::move(buffer), finished = std::move(finished)]() mutable {
        engine->synthesise(utterance, buffer);
        buffer(PcmBuffer {{}, 1, double(engine->sampleRate ? engine->sampleRate : 22050)});
        if (finished)
            finished();
    });
}

void EspeakSynthesizer::speak(const Utterance& utterance, Done done)
{
    stop();
    auto* p = new QProcess;
    live_->process = p;
    live_->done = std::move(done);
    QStringList args;
    if (!utterance.voiceID.isEmpty())
        args << QStringLiteral("-v") << utterance.voiceID;
    args << QStringLiteral("-s") << QString::number(wordsPerMinute(utterance.rate)) << QStringLiteral("-p")
         << QString::number(espeakPitch(utterance.pitch)) << QStringLiteral("--stdin");
    Live* live = live_.get();
    QObject::connect(p, &QProcess::finished, p, [live, p] {
        if (live->process == p)
            live->end();
    });
    // A process that fails to start emits no finished signal, so done is reached from here; a
    // crash emits both and is left to finished.
    QObject::connect(p, &QProcess::errorOccurred, p, [live, p](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart && live->process == p)
            live->end();
    });
    p->start(program, args);
    // QProcess holds the text until the program has started, then closes the channel once it is
    // written; --stdin reads up to that end.
    p->write(utterance.text.toUtf8());
    p->closeWriteChannel();
}

void EspeakSynthesizer::stop()
{
    if (live_->process)
        live_->end();
}

bool EspeakSynthesizer::isSpeaking() const
{
    return bool(live_->process);
}

} // namespace tx
