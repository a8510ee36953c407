// The text-to-speech engine seen by the voice tools: the installed voices, offline synthesis of
// one utterance into PCM buffers, and speaking an utterance aloud. Rates are on the editor's
// scale (0 slowest .. 1 fastest, 0.5 normal) and pitch is a multiplier (1 = the voice's own);
// each engine maps them onto its own units. Nothing ever leaves the machine.
#pragma once

#include <QList>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

namespace tx {

struct SynthVoice {
    QString id; // what synthesis takes to pick the voice
    QString name;
    QString langCode; // BCP 47 ("en-GB")
    int quality = 1; // 1 default, 2 enhanced, 3 premium

    friend bool operator==(const SynthVoice&, const SynthVoice&) = default;
};

struct Utterance {
    QString text; // spoken exactly as given
    QString voiceID; // empty or unknown: the engine's default voice
    double rate = 0.5; // 0 .. 1
    double pitch = 1.0; // multiplier, 0.5 .. 2

    friend bool operator==(const Utterance&, const Utterance&) = default;
};

// Interleaved float samples; zero frames marks the end of an utterance.
struct PcmBuffer {
    std::vector<float> samples;
    int channels = 1;
    double sampleRate = 22050;

    std::int64_t frames() const { return channels > 0 ? std::int64_t(samples.size()) / channels : 0; }
};

class SpeechSynthesizer {
public:
    static constexpr double minimumRate = 0.0;
    static constexpr double maximumRate = 1.0;
    static constexpr double defaultRate = 0.5;

    using BufferCallback = std::function<void(const PcmBuffer&)>;
    using Done = std::function<void()>;

    virtual ~SpeechSynthesizer() = default;

    // The installed voices in the engine's order. Any thread.
    virtual QList<SynthVoice> voices() = 0;
    // Synthesises the utterance offline: `buffer` gets the sound in pieces and then one empty
    // buffer; `finished` follows once the engine is done with the utterance. Both are called on
    // the engine's own thread. Returns at once; utterances are synthesised one after another.
    virtual void write(const Utterance& utterance, BufferCallback buffer, Done finished) = 0;

    // Speaks aloud, cutting off what is being spoken. `done` runs on the main thread when this
    // utterance ends or is cut off; without a sound device it simply ends. Main thread.
    virtual void speak(const Utterance& utterance, Done done) = 0;
    // Silences the speech at once. Main thread.
    virtual void stop() = 0;
    virtual bool isSpeaking() const = 0;
};

} // namespace tx
