/*
 * Passes utterances to a synthesiser it does not own and turns the end reports into one flag that
 * signals only on change.
 */
#include "tools/voice/speech_preview.h"

namespace tx {

SpeechPreview::SpeechPreview(SpeechSynthesizer& synth, QObject* parent)
    : QObject(parent)
    , synth_(synth)
{
}

SpeechPreview::~SpeechPreview()
{
    *alive_ = false;
    if (speaking_)
        synth_.stop();
}

void SpeechPreview::speak(const Utterance& utterance)
{
    // The end report can arrive after this object is gone, so the callback checks this before
    // using `this`.
    std::weak_ptr<bool> alive = alive_;
    synth_.speak(utterance, [this, alive] {
        if (auto a = alive.lock(); a && *a)
            setSpeaking(synth_.isSpeaking());
    });
    setSpeaking(true);
}

void SpeechPreview::stop()
{
    if (synth_.isSpeaking())
        synth_.stop();
    setSpeaking(false);
}

void SpeechPreview::setSpeaking(bool on)
{
    if (speaking_ == on)
        return;
    speaking_ = on;
    emit speakingChanged(on);
}

} // namespace tx
