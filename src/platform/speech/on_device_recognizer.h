// The speech recogniser, entirely local. English (US) is Moonshine base, from the speech runtime
// (the libraries, model and token table in "<program folder>/../lib/tavrix-speech", installed by
// scripts/install-deps): words come in the model's own case with its punctuation. A PocketSphinx
// model a user installs as "<models>/<locale>/" (a folder holding the acoustic model folder, a
// "*.lm.bin" or "*.lm" language model and a "*.dict" dictionary) is found too, for another language
// or in place of English; its words come lower-case without punctuation, fillers ("<sil>",
// "[NOISE]") are dropped and alternate pronunciations ("read(2)") lose their suffix. Only words
// where the sound holds speech come back (VoiceActivity, in the speech program): clicks, music and
// noise give none.
//
// Both run in the speech program ("tavrix-speech"), a child process, never in the editor: a damaged
// model crashes the library, makes it end its process or keeps it loading forever. The program is
// started by the first recognition on a thread, with the locale's model, and serves the
// recognitions of that thread until release() or a recognition on another thread; it dies with the
// thread that started it. Loading has `loadLimit` seconds on the injected clock; a crash, an exit or
// the limit make "The speech model could not be loaded.", a program that says why it could not
// load (a speech runtime with a file missing, unreadable or damaged, named with the install
// command) gives its own sentence, and one that dies while it loads a file of the speech runtime
// (which it names before each) is told with that file and the install command. A user's model that
// fails gives way to the built-in model of the same locale, with a notice. A stop kills the program
// at once. Recognitions run one at a time; the locale queries may come from any thread.
//
// English counts as on this machine only while its speech runtime is whole (SpeechRuntime::check,
// the same check the program makes as it loads, with the same digest cache) or a user's model of
// it is there; otherwise notOnDeviceReason() says what is missing and how to install it.
#pragma once

#include "platform/speech/speech_recognizer.h"

#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace tx {

class Clock;
class SpeechProcess;

class OnDeviceRecognizer : public SpeechRecognizer {
public:
    // The locale of the built-in model.
    static inline const QString english = QStringLiteral("en-US");
    static inline const QString domain = QStringLiteral("tx.speech");
    static inline const QString programName = QStringLiteral("tavrix-speech");
    static constexpr int cancelledCode = 1;
    static constexpr int failedCode = 2;
    // Seconds a model may take to load (the built-in English model takes one or two).
    static constexpr double loadLimit = 30;

    static inline const QString notLoaded = QStringLiteral("The speech model could not be loaded.");
    static inline const QString notStarted = QStringLiteral("The speech recognizer could not start.");
    static inline const QString quit = QStringLiteral("The speech recognizer quit unexpectedly.");
    static inline const QString unreadable
        = QStringLiteral("The speech recognizer gave an answer Tavrix couldn't read.");

    struct Options {
        QString userModels; // the folder of models installed by the user (may be empty or missing)
        QString program; // the speech program; empty: programName beside the running program
        Clock* clock = nullptr; // null: the system clock; times the loading
        QString runtime; // the speech runtime; empty: the one beside the speech program
        QString digestCache {}; // where the runtime's digests are kept; empty: none (read every time)
    };

    explicit OnDeviceRecognizer(QString userModels = {});
    explicit OnDeviceRecognizer(Options options);
    ~OnDeviceRecognizer() override;

    QStringList supportedLocales() const override;
    bool knows(const QString& localeID) const override;
    bool supportsOnDevice(const QString& localeID) const override;
    bool isAvailable(const QString& localeID) const override;
    QString notOnDeviceReason(const QString& localeID) const override;
    Result recognize(
        const QString& localeID, const QString& wavPath, const std::atomic<bool>& cancelled) override;
    void release() override;

    // A recognised token as shown, or empty for a filler.
    static QString cleanWord(const QString& token);
    // programName in the folder of the running program.
    static QString defaultProgram();
    // The speech runtime of a speech program: "lib/tavrix-speech" beside the program's folder.
    static QString runtimeOf(const QString& program);

private:
    struct Model {
        QString hmm, lm, dict; // a PocketSphinx model
        QString runtime; // or the built-in model's speech runtime
        bool user = false;
    };
    struct Running;
    enum class Load { ready, cancelled, failed };

    // The usable models of every locale, the user's first and the built-in model last.
    std::map<QString, std::vector<Model>> models() const;
    Load start(const Model& model, const std::atomic<bool>& cancelled, QString* why);
    Result listen(const std::vector<short>& samples, const std::atomic<bool>& cancelled);
    static QString signature(const Model& model);
    // What stops the built-in model's runtime from loading, in the user's words; none when whole.
    std::optional<QString> runtimeProblem() const;
    // What tells one model from another: its hmm folder or its runtime.
    static QString key(const Model& model) { return model.runtime.isEmpty() ? model.hmm : model.runtime; }

    Options options_;
    Clock* clock_;
    std::mutex lock_;
    std::unique_ptr<Running> running_;
    std::map<QString, QString> failedModels_; // the hmm folder of a user's model that failed → its signature
};

} // namespace tx
