// The on-device speech recogniser seen by the captions: the locales it knows, whether each is
// recognised on this machine and available now, and the recognition of one sound file (16-bit
// mono WAV) into final segments with their times. Nothing ever leaves the machine. Recognition
// blocks the calling worker thread and can be cancelled from any thread; errors carry a domain
// and a code so that "no speech heard" can be told apart from a failure.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <atomic>
#include <optional>

namespace tx {

struct SpeechSegment {
    QString text;
    double start = 0; // seconds into the file
    double length = 0; // seconds

    friend bool operator==(const SpeechSegment&, const SpeechSegment&) = default;
};

struct SpeechError {
    QString domain;
    int code = 0;
    QString description;

    // The domain and codes by which a recogniser says that it heard no speech.
    static inline const QString assistantDomain = QStringLiteral("kAFAssistantErrorDomain");
    static constexpr int noSpeechCode = 1110;
    static constexpr int noSpeechCodeAlt = 203;
    static SpeechError noSpeech()
    {
        return {assistantDomain, noSpeechCode, QStringLiteral("No speech detected")};
    }
};

class SpeechRecognizer {
public:
    struct Result {
        QList<SpeechSegment> segments;
        std::optional<SpeechError> error;
        // Sentences the user should read that did not stop the recognition (a model that could
        // not be used and was replaced).
        QStringList notices {};
    };

    virtual ~SpeechRecognizer() = default;
    // Locale identifiers as the recogniser reports them ("en-US").
    virtual QStringList supportedLocales() const = 0;
    // Whether a recogniser can be made for the locale at all.
    virtual bool knows(const QString& localeID) const = 0;
    // The locale's model is on this machine. May read the model's files: a worker thread, or one
    // that has just asked the same on a worker.
    virtual bool supportsOnDevice(const QString& localeID) const = 0;
    // When the locale is known but not on this machine: what is missing and how to install it, in
    // a sentence the user reads; empty when the recogniser has nothing more to say than that.
    virtual QString notOnDeviceReason(const QString&) const { return {}; }
    // It can be used right now.
    virtual bool isAvailable(const QString& localeID) const = 0;
    // Recognises the file into its final segments. Returns early, with an error, once `cancelled`
    // turns true. Worker thread; one recognition at a time per recogniser.
    virtual Result recognize(
        const QString& localeID, const QString& wavPath, const std::atomic<bool>& cancelled)
        = 0;
    // The calling thread is done recognising for now: what its recognitions kept ready (a loaded
    // model) may go; the next recognition prepares it again. Worker thread.
    virtual void release() { }
};

} // namespace tx
