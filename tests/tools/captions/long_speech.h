// Three minutes of speech for the caption tests: sentences read by the espeak-ng program, made once
// per build and shared by the test processes, as a 16-bit WAV at 16 kHz and as AAC in an MP4 file,
// the way sound comes from a camera.
#pragma once

#include "support/test_support.h"

#include <QDir>
#include <QString>
#include <QStringList>

namespace tx::test {

// The sentences it reads, five times over; the captions benchmark's dialogue reads them too.
inline const QStringList longSpeechSentences = {
    QStringLiteral("The weather today is mild with a light wind from the west."),
    QStringLiteral("We walked along the river and talked about the new project."),
    QStringLiteral("Please remember to send the report before the meeting on Friday."),
    QStringLiteral("The children played in the garden until the sun went down."),
    QStringLiteral("My brother bought a red car from a dealer in the city."),
    QStringLiteral("She opened the window to let the fresh air into the room."),
    QStringLiteral("We will need more paper and ink for the printer next week."),
    QStringLiteral("He read the whole book in one evening and slept very late."),
    QStringLiteral("The museum is closed on Monday but open on every other day."),
    QStringLiteral("The doctor told him to drink more water and rest at home."),
};

// The folder holding "speech.wav" and "speech.m4a"; empty when they could not be made.
inline QString longSpeech()
{
    QStringList text;
    for (int round = 0; round < 5; ++round)
        text += longSpeechSentences;
    const QByteArray recipe = "long speech 1\n" + text.join(u' ').toUtf8();
    return sharedFixtureDir(QStringLiteral("long-speech"), recipe, [&text](const QString& dir) {
        const QDir d(dir);
        const QString raw = d.filePath(QStringLiteral("raw.wav"));
        return runProgram(QStringLiteral("espeak-ng"),
                   {QStringLiteral("-v"), QStringLiteral("en-us+f2"), QStringLiteral("-s"),
                       QStringLiteral("150"), QStringLiteral("-w"), raw, text.join(u' ')})
            == 0
            && makeMedia(d.filePath(QStringLiteral("speech.wav")),
                {QStringLiteral("-i"), raw, QStringLiteral("-ar"), QStringLiteral("16000"),
                    QStringLiteral("-ac"), QStringLiteral("1"), QStringLiteral("-c:a"),
                    QStringLiteral("pcm_s16le")})
            && makeMedia(d.filePath(QStringLiteral("speech.m4a")),
                {QStringLiteral("-i"), raw, QStringLiteral("-ar"), QStringLiteral("48000"),
                    QStringLiteral("-c:a"), QStringLiteral("aac")});
    });
}

} // namespace tx::test
