// A synthesiser that does only what the test tells it: write() keeps the utterance and its
// callbacks, and the test delivers buffers and the finish call itself.
#pragma once

#include "platform/speech/speech_synthesizer.h"

#include <vector>

namespace tx::test {

class FakeSynth : public SpeechSynthesizer {
public:
    struct Job {
        Utterance utterance;
        BufferCallback buffer;
        Done finished;
    };

    QList<SynthVoice> voices() override { return list; }
    void write(const Utterance& u, BufferCallback buffer, Done finished) override
    {
        jobs.push_back({u, std::move(buffer), std::move(finished)});
    }
    void speak(const Utterance& u, Done done) override
    {
        if (speakDone)
            speakDone(); // cut off
        spoken.push_back(u);
        speakDone = std::move(done);
    }
    void stop() override
    {
        if (auto d = std::exchange(speakDone, {}))
            d();
    }
    bool isSpeaking() const override { return bool(speakDone); }

    static PcmBuffer frames(std::int64_t n, double rate = 22050, int channels = 1, float value = 0.25f)
    {
        return {std::vector<float>(std::size_t(n * channels), value), channels, rate};
    }

    QList<SynthVoice> list;
    std::vector<Job> jobs;
    std::vector<Utterance> spoken;
    Done speakDone;
};

} // namespace tx::test
