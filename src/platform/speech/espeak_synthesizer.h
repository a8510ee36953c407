// Text to speech on eSpeak NG, entirely local. The library keeps global state and is not
// reentrant, so one engine thread, shared by every instance, owns it: every call into it (start-up, the voice
// list, every synthesis) runs there, queued one after another. Speaking aloud runs the espeak-ng program (an
// argument list, the text on its standard input), so a preview never blocks the recordings and a machine
// without a sound device just ends it.
//
// Units: the editor's rate 0 .. 1 maps linearly to 80 .. 270 words a minute (0.5 → 175, eSpeak's
// normal speed); the pitch multiplier p maps to eSpeak's pitch 50 + 50·log2(p), so 0.5 → 0,
// 1 → 50 (the voice's own) and 2 → 100. eSpeak voices have no quality levels.
#pragma once

#include "platform/speech/speech_synthesizer.h"

#include <memory>

namespace tx {

class EspeakSynthesizer : public SpeechSynthesizer {
public:
    static inline const QString program = QStringLiteral("espeak-ng");

    EspeakSynthesizer();
    ~EspeakSynthesizer() override;

    QList<SynthVoice> voices() override;
    void write(const Utterance& utterance, BufferCallback buffer, Done finished) override;
    void speak(const Utterance& utterance, Done done) override;
    void stop() override;
    bool isSpeaking() const override;

    static int wordsPerMinute(double rate);
    static int espeakPitch(double multiplier);
    // eSpeak's lower-case language ("en-gb", "en-us-nyc") in BCP 47 case ("en-GB", "en-US-nyc").
    static QString bcp47(const QString& espeakLanguage);

private:
    struct Engine;
    struct Live;
    std::shared_ptr<Engine> engine_;
    std::unique_ptr<Live> live_;
};

} // namespace tx
