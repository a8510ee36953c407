// A recogniser and a sound source for the caption tests: the "files" are sample lists held in
// memory at 16 kHz, and every recognition answers from a queue of replies (no words by default),
// recording the chunk it was given and counting the releases.
#pragma once

#include "platform/speech/speech_recognizer.h"
#include "platform/speech/wav_file.h"
#include "tools/captions/transcriber.h"

#include <QFileInfo>
#include <QMap>
#include <deque>
#include <functional>
#include <mutex>

namespace tx::test {

class FakeRecognizer : public SpeechRecognizer {
public:
    struct Call {
        QString file;
        std::size_t samples = 0;
    };

    QStringList supportedLocales() const override { return locales; }
    bool knows(const QString& id) const override { return locales.contains(id); }
    bool supportsOnDevice(const QString& id) const override { return !needsDownload.contains(id); }
    QString notOnDeviceReason(const QString& id) const override { return reasons.value(id); }
    bool isAvailable(const QString&) const override { return available; }
    Result recognize(const QString&, const QString& wavPath, const std::atomic<bool>& cancelled) override
    {
        std::lock_guard guard(lock);
        const std::optional<WavFile::Sound> sound = WavFile::read(wavPath);
        calls.push_back({QFileInfo(wavPath).fileName(), sound ? sound->samples.size() : 0});
        if (during)
            during(cancelled);
        if (replies.empty())
            return {};
        Result r = replies.front();
        replies.pop_front();
        return r;
    }
    void release() override { ++releases; }

    QStringList locales {QStringLiteral("en-US")};
    QStringList needsDownload;
    QMap<QString, QString> reasons; // what a locale in needsDownload lacks
    bool available = true;
    std::deque<Result> replies;
    std::vector<Call> calls;
    std::function<void(const std::atomic<bool>&)> during; // runs inside each recognition
    std::atomic<int> releases {0}; // calls of release()
    std::mutex lock;
};

// Sound "files" by path, read like Transcriber::readSound: the stretch that exists, none past the
// end, which is where the file says its sound ends. A path without a file fails to read.
struct FakeSounds {
    QMap<QString, std::vector<float>> files;

    Transcriber::SampleReader reader()
    {
        return [this](const QString& path, double start, double duration, double rate) {
            Transcriber::Sound sound;
            if (!files.contains(path)) {
                sound.failed = true;
                return sound;
            }
            const std::vector<float>& all = files[path];
            sound.end = double(all.size()) / rate;
            const auto from = std::size_t(std::max(0.0, start) * rate + 0.5);
            const auto count = std::size_t(duration * rate + 0.5);
            if (from < all.size())
                sound.samples.assign(
                    all.begin() + long(from), all.begin() + long(std::min(all.size(), from + count)));
            return sound;
        };
    }
};

// A tone of this amplitude at 16 kHz: loud enough to be listened to.
inline std::vector<float> tone(double seconds, float amplitude = 0.3f)
{
    std::vector<float> s(std::size_t(seconds * 16000));
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = amplitude * float(std::sin(2 * 3.14159265358979 * 220 * double(i) / 16000));
    return s;
}

} // namespace tx::test
