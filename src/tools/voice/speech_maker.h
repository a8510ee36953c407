// The text-to-speech service of the editor: the voice list in an order that puts the user's own
// language first, utterances from a text and the sheet's settings, the recordings folder and its
// file names, and the rendering of one utterance into a WAV file (SpeechRenderer). Never plays
// sound itself.
#pragma once

#include "platform/speech/speech_synthesizer.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace tx {

namespace SpeechMaker {

struct Voice {
    QString id;
    QString name;
    QString language; // display name in the user's locale, or the raw code
    QString quality; // "Premium", "Enhanced" or empty
    QString langCode;

    // "Ada · English (United Kingdom) · Premium"; no quality part when it is empty.
    QString label() const;
    friend bool operator==(const Voice&, const Voice&) = default;
};

inline const QString silentFailure
    = QStringLiteral("The voice didn't make any sound. Try another voice, or check the text isn't empty.");

// The engine's voices as Voice values, sorted for a user whose locale identifier is `locale`
// ("en_GB" or "en-GB").
QList<Voice> voices(const QList<SynthVoice>& engineVoices, const QString& locale);
// The same for the system locale.
QList<Voice> voices(SpeechSynthesizer& synth);
// The sort of voices() on ready Voice values.
void sortVoices(QList<Voice>& list, const QString& locale);
// The user's language tag from a locale name ("en_GB.UTF-8" gives "en-GB"); empty for the C and
// POSIX locales, which name no language (the voice order then takes "en" as the language).
QString languageTag(const QString& locale);
// The display name of a BCP 47 language code in the system locale, or the code itself.
QString languageName(const QString& langCode);

// Rate limited to the engine's range and pitch to 0.5 .. 2, both in single precision. An empty
// or unknown voice id lets the engine speak with its default voice.
Utterance utterance(const QString& text, const QString& voiceID, double rate, double pitch);

// "<support>/Voice", created with its parents each time (a failure is left to the rendering).
QString folder();
// "Voice 2026-12-12 21.05.33 Hello world This is our new.wav": the first six words, letters,
// digits, "-" and blanks only, at most 40 characters; no text part when nothing is left.
QString fileName(const QString& text, const QDateTime& localTime);
// The path of a new recording in `dir`. Names have one-second resolution: when the name is
// taken, " 2", " 3", … is added before ".wav" so that a recording the project may use is never
// overwritten.
QString filePath(const QString& text, const QDateTime& localTime, const QString& dir);

} // namespace SpeechMaker

} // namespace tx
