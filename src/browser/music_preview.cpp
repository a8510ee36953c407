#include "browser/music_preview.h"

#include "platform/media/asset.h"
#include "platform/media/audio_output.h"
#include "platform/media/audio_ring_buffer.h"
#include "platform/media/audio_stream_reader.h"
#include "platform/sys/long_job.h"

#include <QTimer>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace tx {

namespace {

constexpr int kBlock = 1024;
constexpr std::size_t kRingFrames = AudioOutput::kSampleRate / 2;
// How often the main thread lets the output pump (the silent output consumes only then).
constexpr int kPumpMs = 20;

} // namespace

struct DecodedMusicPreview::Impl {
    std::unique_ptr<AudioStreamReader> reader;
    AudioRingBuffer ring {kRingFrames, AudioOutput::kChannels};
    std::unique_ptr<AudioOutput> output;
    QTimer pump;
    LongJob worker;
    std::mutex mutex;
    std::condition_variable wake;
    std::atomic<bool> stop {false};
    // The first decoded block, written before the worker starts.
    std::vector<float> first;

    // Decoding thread: fills the ring as the output drains it, until the end of the file.
    void run()
    {
        std::vector<float> left(kBlock), right(kBlock), interleaved(std::size_t(kBlock) * 2);
        float* channels[2] = {left.data(), right.data()};
        while (!stop.load()) {
            if (ring.writableFrames() < std::size_t(kBlock)) {
                std::unique_lock lock(mutex);
                // The ring drains in real time; a short wait keeps this thread idle meanwhile.
                wake.wait_for(lock, std::chrono::milliseconds(10), [this] { return stop.load(); });
                continue;
            }
            const int got = reader->read(channels, kBlock);
            if (got <= 0)
                return;
            for (int i = 0; i < got; ++i) {
                interleaved[std::size_t(i) * 2] = left[std::size_t(i)];
                interleaved[std::size_t(i) * 2 + 1] = right[std::size_t(i)];
            }
            ring.write(interleaved.data(), std::size_t(got));
        }
    }
};

std::unique_ptr<DecodedMusicPreview> DecodedMusicPreview::open(
    const QString& path, bool mp3Hint, const Clock& clock, OutputFactory output)
{
    // FFmpeg recognises MP3 data by its content whatever the extension, so the hint needs no
    // format override here; it is kept in the interface for outputs that probe by name.
    (void)mp3Hint;
    const auto asset = Asset::make(path);
    if (!asset->load())
        return nullptr;
    const auto tracks = asset->tracks(MediaType::audio);
    if (tracks.empty())
        return nullptr;
    auto impl = std::make_unique<Impl>();
    impl->reader
        = AudioStreamReader::open(path, tracks.front().trackID, AudioOutput::kSampleRate, 2, nullptr);
    if (!impl->reader)
        return nullptr;
    std::vector<float> left(kBlock), right(kBlock);
    float* channels[2] = {left.data(), right.data()};
    const int got = impl->reader->read(channels, kBlock);
    if (got <= 0)
        return nullptr;
    impl->first.resize(std::size_t(got) * 2);
    for (int i = 0; i < got; ++i) {
        impl->first[std::size_t(i) * 2] = left[std::size_t(i)];
        impl->first[std::size_t(i) * 2 + 1] = right[std::size_t(i)];
    }
    impl->ring.write(impl->first.data(), std::size_t(got));
    impl->output = output ? output(impl->ring, clock) : AudioOutput::create(impl->ring, clock);
    if (!impl->output)
        return nullptr;
    Impl* raw = impl.get();
    impl->worker.start([raw](const std::atomic<bool>&) { raw->run(); });
    impl->output->start();
    impl->pump.setInterval(kPumpMs);
    QObject::connect(&impl->pump, &QTimer::timeout, [raw] { raw->output->pump(); });
    impl->pump.start();
    return std::unique_ptr<DecodedMusicPreview>(new DecodedMusicPreview(std::move(impl)));
}

DecodedMusicPreview::DecodedMusicPreview(std::unique_ptr<Impl> impl)
    : d(std::move(impl))
{
}

DecodedMusicPreview::~DecodedMusicPreview()
{
    d->pump.stop();
    d->output->stop();
    {
        std::lock_guard lock(d->mutex);
        d->stop.store(true);
    }
    d->wake.notify_all();
    d->worker.join();
}

double DecodedMusicPreview::position() const
{
    return d->output->position();
}

bool DecodedMusicPreview::hasDevice() const
{
    return d->output->hasDevice();
}

MusicPreviewFactory DecodedMusicPreview::factory(const Clock& clock)
{
    return [&clock](const QString& path, bool mp3Hint) -> std::unique_ptr<MusicPreview> {
        return open(path, mp3Hint, clock);
    };
}

} // namespace tx
