/*
 * Plays the ring through a QAudioSink and turns the sink's progress into the playback position.
 * open() settles the format, start() builds a new sink with a RingReader for it to pull from, and
 * position() reads a smoothed device time. When the sink reports an error, Impl::fail() records
 * the position reached and lets a SilentAudioOutput go on consuming the same ring; from then on
 * position, pump and stop go through that fallback.
 */
#include "platform/media/audio_output_device.h"

#include "platform/media/audio_output_silent.h"
#include "platform/media/audio_ring_buffer.h"
#include "platform/sys/clock.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QIODevice>
#include <QMediaDevices>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

namespace tx {

// Named, not file-local: DeviceAudioOutput::Impl holds it, and a member of a class with external
// linkage must not have a type with internal linkage.
namespace audio_output_device_detail {

// The pull side handed to QAudioSink. Runs on the thread the sink lives on; copies from the ring
// into the device's buffer and pads with silence, so the device clock never stops on a dry ring.
class RingReader final : public QIODevice {
public:
    RingReader(AudioRingBuffer& ring, bool int16)
        : ring_(ring)
        , int16_(int16)
        , scratch_(std::size_t(8192) * AudioOutput::kChannels)
    {
    }

    bool isSequential() const override { return true; }
    // Claims at least 1 MiB whatever the ring holds, so a sink that asks before reading does not
    // take a dry ring for the end of the data.
    qint64 bytesAvailable() const override { return (1 << 20) + QIODevice::bytesAvailable(); }
    std::uint64_t underrun() const { return underrun_.load(std::memory_order_relaxed); }

protected:
    // Fills every whole frame that fits, with zeros where the ring runs short, so only a partial
    // frame is left out: 4100 bytes of float stereo are 512 frames, and 4096 is returned.
    qint64 readData(char* data, qint64 maxlen) override
    {
        const qint64 sampleBytes = int16_ ? 2 : 4;
        const qint64 frameBytes = sampleBytes * AudioOutput::kChannels;
        const std::size_t frames = std::size_t(maxlen / frameBytes);
        if (!int16_) {
            auto* out = reinterpret_cast<float*>(data);
            const std::size_t got = ring_.read(out, frames);
            std::memset(out + got * AudioOutput::kChannels, 0,
                (frames - got) * AudioOutput::kChannels * sizeof(float));
            underrun_.fetch_add(frames - got, std::memory_order_relaxed);
        } else {
            auto* out = reinterpret_cast<qint16*>(data);
            // The ring holds floats, so 16-bit output passes through scratch_ in pieces: 10000
            // frames run as 8192 and then 1808.
            const std::size_t chunkFrames = scratch_.size() / AudioOutput::kChannels;
            std::size_t done = 0;
            while (done < frames) {
                const std::size_t want = std::min(chunkFrames, frames - done);
                const std::size_t got = ring_.read(scratch_.data(), want);
                std::fill(scratch_.begin() + std::ptrdiff_t(got * AudioOutput::kChannels),
                    scratch_.begin() + std::ptrdiff_t(want * AudioOutput::kChannels), 0.0f);
                underrun_.fetch_add(want - got, std::memory_order_relaxed);
                for (std::size_t i = 0; i < want * AudioOutput::kChannels; ++i) {
                    // Summed sound can exceed full scale, which would not fit a qint16 after
                    // scaling: 1.5 is held to 1.0 and gives 32767.
                    const float s = std::clamp(scratch_[i], -1.0f, 1.0f);
                    out[done * AudioOutput::kChannels + i] = qint16(s * 32767.0f);
                }
                done += want;
            }
        }
        return qint64(frames) * frameBytes;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    AudioRingBuffer& ring_;
    bool int16_;
    std::vector<float> scratch_; // preallocated: the pull never allocates
    // Atomic because the sink may pull on another thread while underrunFrames() reads it; relaxed
    // is enough, as no other data depends on the count.
    std::atomic<std::uint64_t> underrun_ {0};
};

} // namespace audio_output_device_detail

// Shared by the output's methods and the sink's state callback. The ring and the clock are held by
// reference and must outlive it. Once set, `failed` stays set, so later starts go straight to the
// fallback.
struct DeviceAudioOutput::Impl {
    using RingReader = audio_output_device_detail::RingReader;

    AudioRingBuffer& ring;
    const Clock& clock;
    QAudioDevice device;
    QAudioFormat format;
    std::unique_ptr<QAudioSink> sink;
    std::unique_ptr<RingReader> reader;
    SilentAudioOutput fallback;
    bool failed = false;
    bool running = false;
    std::uint64_t earlierUnderrun = 0; // underruns of readers of earlier starts
    double failedAt = 0.0; // position when the device failed; the fallback counts on from it
    // Smoothing: QAudioSink reports progress in device periods; between two reports the position
    // runs on the clock, capped so it cannot run ahead of the device by more than one period.
    mutable double lastDevice = 0.0;
    mutable double lastDeviceAt = 0.0;
    mutable double lastReturned = 0.0;

    Impl(AudioRingBuffer& r, const Clock& c)
        : ring(r)
        , clock(c)
        , fallback(r, c)
    {
    }

    // If the device last moved to 1.00 s and the clock has run 0.02 s since, this gives 1.02;
    // after 0.2 s without progress it holds at 1.05. Should the next report be 1.04, the maximum
    // keeps the result at 1.05 instead of stepping back.
    double devicePosition() const
    {
        const double dev = sink ? double(sink->processedUSecs()) / 1e6 : 0.0;
        const double now = clock.now();
        if (dev != lastDevice) {
            lastDevice = dev;
            lastDeviceAt = now;
        }
        const double estimate = dev + std::min(now - lastDeviceAt, 0.05);
        lastReturned = std::max(lastReturned, estimate);
        return lastReturned;
    }

    void fail()
    {
        if (failed)
            return;
        // Taken before the sink is stopped, so position() continues from here: after a failure at
        // 3.2 s it returns 3.2 plus the fallback's time, which starts at 0.
        failedAt = running ? devicePosition() : 0.0;
        failed = true;
        if (sink) {
            // Disconnected first so that stopping does not re-enter the state callback. The sink
            // is not deleted here, because this may be running inside its own signal.
            sink->disconnect();
            sink->stop();
        }
        if (running)
            fallback.start();
    }
};

std::unique_ptr<DeviceAudioOutput> DeviceAudioOutput::open(AudioRingBuffer& ring, const Clock& clock)
{
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        return nullptr;
    QAudioFormat format;
    format.setSampleRate(kSampleRate);
    format.setChannelCount(kChannels);
    format.setChannelConfig(QAudioFormat::ChannelConfigStereo);
    // Float comes first because it is the ring's own sample type and is copied straight into the
    // device's buffer.
    format.setSampleFormat(QAudioFormat::Float);
    if (!device.isFormatSupported(format)) {
        format.setSampleFormat(QAudioFormat::Int16);
        if (!device.isFormatSupported(format))
            return nullptr;
    }
    auto impl = std::make_unique<Impl>(ring, clock);
    impl->device = device;
    impl->format = format;
    return std::unique_ptr<DeviceAudioOutput>(new DeviceAudioOutput(std::move(impl)));
}

DeviceAudioOutput::DeviceAudioOutput(std::unique_ptr<Impl> impl)
    : d(std::move(impl))
{
}

DeviceAudioOutput::~DeviceAudioOutput()
{
    if (d->sink) {
        d->sink->disconnect();
        d->sink->stop();
    }
    // The sink holds a raw pointer to the reader and has to go first; the members' own
    // destruction, in reverse order of declaration, would free the reader before it.
    d->sink.reset();
    d->reader.reset();
}

bool DeviceAudioOutput::hasDevice() const
{
    return !d->failed;
}

void DeviceAudioOutput::start()
{
    d->running = true;
    if (d->failed) {
        // A restart counts from 0 on the fallback alone, so the offset of the earlier failure is
        // dropped.
        d->failedAt = 0.0;
        d->fallback.start();
        return;
    }
    if (d->sink) {
        d->sink->disconnect();
        d->sink->stop();
    }
    d->sink = std::make_unique<QAudioSink>(d->device, d->format);
    // About 40 ms of device buffering: short enough that the picture and the sound stay together.
    d->sink->setBufferSize(qsizetype(d->format.bytesForDuration(40000)));
    // The old reader's count is saved before the reader is replaced, which happens only after the
    // sink that pulled from it is gone.
    if (d->reader)
        d->earlierUnderrun += d->reader->underrun();
    d->reader = std::make_unique<Impl::RingReader>(d->ring, d->format.sampleFormat() == QAudioFormat::Int16);
    d->reader->open(QIODevice::ReadOnly);
    d->lastDevice = 0.0;
    d->lastDeviceAt = d->clock.now();
    // A value left from the previous run would hold the new position there until the device had
    // passed it.
    d->lastReturned = 0.0;
    Impl* impl = d.get();
    // The sink is also the connection's context, so the callback ends with it and the Impl pointer
    // stays valid. An underrun is not among the errors that switch to the fallback, since the
    // device still works.
    QObject::connect(d->sink.get(), &QAudioSink::stateChanged, d->sink.get(), [impl](QAudio::State) {
        const QAudio::Error e = impl->sink ? impl->sink->error() : QAudio::NoError;
        if (e == QAudio::OpenError || e == QAudio::FatalError || e == QAudio::IOError)
            impl->fail();
    });
    d->sink->start(d->reader.get());
    // Catches an error already set when start() returns; if the callback saw it first, fail()
    // returns at once.
    if (d->sink->error() != QAudio::NoError)
        d->fail();
}

void DeviceAudioOutput::stop()
{
    if (!d->running)
        return;
    if (d->failed) {
        d->fallback.stop();
    } else if (d->sink) {
        // Called for its effect on lastReturned, which position() reports once the output is
        // stopped.
        d->devicePosition();
        d->sink->disconnect();
        d->sink->stop();
    }
    d->running = false;
}

bool DeviceAudioOutput::running() const
{
    return d->running;
}

double DeviceAudioOutput::position() const
{
    if (d->failed)
        return d->failedAt + d->fallback.position();
    if (!d->running)
        return d->lastReturned;
    return d->devicePosition();
}

void DeviceAudioOutput::pump()
{
    // Before a failure the sink does the pulling, and pumping as well would put a second consumer
    // on the ring.
    if (d->failed)
        d->fallback.pump();
}

std::uint64_t DeviceAudioOutput::underrunFrames() const
{
    // The reader is kept after a failure, so its underruns still count beside the fallback's.
    return d->earlierUnderrun + (d->reader ? d->reader->underrun() : 0) + d->fallback.underrunFrames();
}

std::unique_ptr<AudioOutput> AudioOutput::create(AudioRingBuffer& ring, const Clock& clock)
{
    // TX_AUDIO_OUTPUT=silent forces the silent output (headless runs, measurements).
    if (qEnvironmentVariable("TX_AUDIO_OUTPUT") != QLatin1String("silent")) {
        if (auto device = DeviceAudioOutput::open(ring, clock))
            return device;
    }
    return std::make_unique<SilentAudioOutput>(ring, clock);
}

} // namespace tx
