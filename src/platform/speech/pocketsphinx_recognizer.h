// The speech recogniser on PocketSphinx, entirely local. English (US) comes with the system's
// model ("/usr/share/pocketsphinx/model/en-us"); a model a user installs as
// "<models>/<locale>/" (a folder holding the acoustic model folder, a "*.lm.bin" or "*.lm"
// language model and a "*.dict" dictionary) is found too. Words come lower-case without
// punctuation; fillers ("<sil>", "[NOISE]") are dropped and alternate pronunciations ("read(2)")
// lose their suffix. One decoder per locale, made on first use and kept; recognitions run one at
// a time.
#pragma once

#include "platform/speech/speech_recognizer.h"

#include <map>
#include <memory>
#include <mutex>

namespace tx {

class PocketSphinxRecognizer : public SpeechRecognizer {
public:
    static inline const QString systemModels = QStringLiteral("/usr/share/pocketsphinx/model");
    static inline const QString domain = QStringLiteral("tx.pocketsphinx");
    static constexpr int cancelledCode = 1;
    static constexpr int failedCode = 2;

    // userModels: the folder of models installed by the user (may be empty or missing).
    explicit PocketSphinxRecognizer(QString userModels = {});
    ~PocketSphinxRecognizer() override;

    QStringList supportedLocales() const override;
    bool knows(const QString& localeID) const override;
    bool supportsOnDevice(const QString& localeID) const override;
    bool isAvailable(const QString& localeID) const override;
    Result recognize(
        const QString& localeID, const QString& wavPath, const std::atomic<bool>& cancelled) override;

    // A recognised token as shown, or empty for a filler.
    static QString cleanWord(const QString& token);

private:
    struct Model {
        QString hmm, lm, dict;
    };
    struct Decoder;
    std::map<QString, Model> models() const;

    QString userModels_;
    std::mutex lock_;
    std::map<QString, std::unique_ptr<Decoder>> decoders_;
};

} // namespace tx
