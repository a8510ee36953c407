// Turns the speech in a stretch of a media file into timed words, strictly on this machine. The
// stretch is read at 16 kHz mono, cut into chunks of at most 50 s at their quietest 20 ms, quiet
// chunks (-55 dB RMS or below) are skipped, and each other chunk is written as a WAV file into a
// private temporary folder and recognised on its own. Runs on the caption worker; stopping is
// noticed at the start of each chunk and inside a recognition.
#pragma once

#include "platform/speech/speech_recognizer.h"
#include "tools/captions/caption_lines.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <optional>
#include <vector>

namespace tx::Transcriber {

struct Language {
    QString id;
    QString name;
    bool onDevice = false;

    friend bool operator==(const Language&, const Language&) = default;
};

inline constexpr double sampleRate = 16000;
inline constexpr double longestChunk = 50;
inline constexpr double cutSearchFrom = 38;
inline constexpr double silenceDB = -55;
inline constexpr double endMargin = 0.05;
inline constexpr double shortestWord = 0.02;

// Reads mono samples of a file: path, start, duration, rate. Analysis::samples by default.
using SampleReader = std::function<std::vector<float>(const QString&, double, double, double)>;

struct Outcome {
    QList<Captions::Word> words; // seconds of the media file
    std::optional<QString> failure; // the sentence shown to the user
    bool cancelled = false;
    QStringList notices; // the recogniser's, each once: the words still count
};

QList<Language> languages(const SpeechRecognizer& recognizer);
// userLocale: a locale name such as "de_CH" (the user's current locale by default).
QString defaultLanguage(const QList<Language>& list, const QString& userLocale = {});
QString languageName(const QString& localeID);
std::optional<QString> offlineProblem(const SpeechRecognizer& recognizer, const QString& localeID);

// temporaryRoot: where the chunk folder is made (the user's temporary folder by default).
Outcome transcribe(SpeechRecognizer& recognizer, const QString& path, double start, double duration,
    const QString& localeID, const std::function<void(double)>& progress, const std::atomic<bool>& cancelled,
    const SampleReader& read = {}, const QString& temporaryRoot = {});

int quietestPoint(const std::vector<float>& samples, double rate, double from);
double loudness(const std::vector<float>& samples);
double rmsDB(const float* samples, std::size_t count);
QList<Captions::Word> words(const QList<SpeechSegment>& segments);
bool isNoSpeech(const SpeechError& error);

} // namespace tx::Transcriber
