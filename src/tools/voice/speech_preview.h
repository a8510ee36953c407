// The live preview of the Text to Speech sheet: speaks one utterance at a time through the
// synthesiser and says whether it is speaking. A new preview cuts off the one before, and the end
// report of the earlier one leaves the flag on (the synthesiser is still speaking). Never reports
// errors: a text that cannot be spoken, or no sound device, just ends the preview. Main thread.
#pragma once

#include "platform/speech/speech_synthesizer.h"

#include <QObject>
#include <memory>

namespace tx {

class SpeechPreview : public QObject {
    Q_OBJECT
public:
    explicit SpeechPreview(SpeechSynthesizer& synth, QObject* parent = nullptr);
    ~SpeechPreview() override;

    void speak(const Utterance& utterance);
    void stop();
    bool speaking() const { return speaking_; }

signals:
    void speakingChanged(bool speaking);

private:
    void setSpeaking(bool on);

    SpeechSynthesizer& synth_;
    bool speaking_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace tx
