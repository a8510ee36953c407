// Turns the speech in a stretch of a media file into timed words, strictly on this machine. The
// stretch is read at 16 kHz mono, cut into chunks of at most 50 s at their quietest 20 ms, quiet
// chunks (-55 dB RMS or below) are skipped, and each other chunk is written as a WAV file into a
// private temporary folder and recognised on its own. Runs on the caption worker; stopping is
// noticed at the start of each chunk and inside a recognition.
//
// A file that cannot be read (gone, emptied, damaged) or whose sound stops before the length it
// states (cut short while it is read) ends the transcription where its sound stopped: the outcome
// keeps the words heard before and says from where on nothing was heard (`unreadFrom`), so that the
// job can tell it from silence. A stretch beyond the end of the file's sound is no loss: the sound
// of a clip may end before its pictures.
//
// The chunk folder ("TavrixCaptions-<pid>.<start>-<UUID>": the process that made it and when that
// process started) goes with the transcription; one left by a process that was killed is removed by
// sweepChunkFolders at the next start, which keeps the folders of processes that still run.
#pragma once

#include "platform/speech/speech_recognizer.h"
#include "tools/captions/caption_lines.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

namespace tx::Transcriber {

struct Language {
    QString id;
    QString name;
    bool onDevice = false;
    QString problem {}; // not on this machine: what is missing and how to install it; may be empty

    friend bool operator==(const Language&, const Language&) = default;
};

inline constexpr double sampleRate = 16000;
inline constexpr double longestChunk = 50;
inline constexpr double cutSearchFrom = 38;
inline constexpr double silenceDB = -55;
inline constexpr double endMargin = 0.05;
inline constexpr double shortestWord = 0.02;
// Seconds a file's sound may end before the length it states (an encoder's padding) and still count
// as read to its end.
inline constexpr double soundEndSlack = 0.25;
inline const QString chunkFolderPrefix = QStringLiteral("TavrixCaptions-");

// What a reader gives of a stretch of a file.
struct Sound {
    std::vector<float> samples; // mono
    // The file could not be opened, has no sound, or its sound could not be read as far as asked
    // (or to its end): what came is what there is.
    bool failed = false;
    double end
        = std::numeric_limits<double>::infinity(); // seconds of the file where its sound ends, as it says
};
// Reads mono samples of a file: path, start, duration, rate. readSound by default.
using SampleReader = std::function<Sound(const QString&, double, double, double)>;
Sound readSound(const QString& path, double start, double duration, double rate);

struct Outcome {
    QList<Captions::Word> words; // seconds of the media file
    std::optional<QString> failure; // the sentence shown to the user
    bool cancelled = false;
    QStringList notices; // the recogniser's, each once: the words still count
    // Seconds of the file from which on its sound could not be read (its start: none of it was);
    // the words are those heard before.
    std::optional<double> unreadFrom {};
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

// Removes the chunk folders in `root` (the user's temporary folder by default) whose process has
// ended; those of processes of this user that still run are kept, as is anything not a folder of
// this user's named as ours. Returns how many were removed. Any thread.
int sweepChunkFolders(const QString& root = {});

int quietestPoint(const std::vector<float>& samples, double rate, double from);
double loudness(const std::vector<float>& samples);
double rmsDB(const float* samples, std::size_t count);
QList<Captions::Word> words(const QList<SpeechSegment>& segments);
bool isNoSpeech(const SpeechError& error);

} // namespace tx::Transcriber
