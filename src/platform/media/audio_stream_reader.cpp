#include "platform/media/audio_stream_reader.h"

#include "platform/media/ffmpeg_support.h"

#include <QFileInfo>
#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

namespace tx {

namespace {
std::atomic<int> liveReaders {0};
}

struct AudioStreamReader::Impl {
    ff::FormatContextPtr fmt;
    ff::CodecContextPtr codec;
    AVStream* stream = nullptr;
    int streamIndex = -1;
    double origin = 0;
    double outRate = 48000;
    int outChannels = 2;
    AVChannelLayout outLayout {};
    SwrContext* swr = nullptr;
    int swrInRate = 0, swrInFormat = -1;
    AVChannelLayout swrInLayout {};
    ff::FramePtr frame = ff::makeFrame();
    std::optional<ff::FrameReader> reader;
    QString fileName; // for the reader's messages
    bool eof = false;
    std::optional<MediaError> failure; // the stream is damaged where reading stopped

    // Converted samples waiting to be read, planar, from `pendingOffset`.
    std::vector<std::vector<float>> pending;
    std::size_t pendingOffset = 0;
    // Output samples still to be dropped after a seek, counted from the first frame decoded.
    std::int64_t skipUntil = -1; // absolute output sample index of the seek target; -1: none
    std::int64_t nextOut = 0; // absolute output sample index of the next converted sample
    bool positioned = true;

    ~Impl()
    {
        swr_free(&swr);
        av_channel_layout_uninit(&outLayout);
        av_channel_layout_uninit(&swrInLayout);
    }

    bool setupSwr(const AVFrame* f)
    {
        if (swr && swrInRate == f->sample_rate && swrInFormat == f->format
            && av_channel_layout_compare(&swrInLayout, &f->ch_layout) == 0)
            return true;
        swr_free(&swr);
        AVChannelLayout inLayout {};
        if (f->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
            av_channel_layout_default(&inLayout, f->ch_layout.nb_channels);
        else
            av_channel_layout_copy(&inLayout, &f->ch_layout);
        const int rc = swr_alloc_set_opts2(&swr, &outLayout, AV_SAMPLE_FMT_FLTP, int(std::lround(outRate)),
            &inLayout, AVSampleFormat(f->format), f->sample_rate, 0, nullptr);
        av_channel_layout_uninit(&inLayout);
        if (rc < 0 || swr_init(swr) < 0) {
            swr_free(&swr);
            return false;
        }
        swrInRate = f->sample_rate;
        swrInFormat = f->format;
        av_channel_layout_uninit(&swrInLayout);
        av_channel_layout_copy(&swrInLayout, &f->ch_layout);
        return true;
    }

    // Decodes one more frame into `pending`; false at the end of the stream or on damage.
    bool decodeMore()
    {
        if (eof)
            return false;
        MediaError err;
        const auto status = reader->receive(frame.get(), &err);
        if (status == ff::FrameReader::Status::frame) {
            convert(frame.get());
            av_frame_unref(frame.get());
            return true;
        }
        if (status == ff::FrameReader::Status::failed)
            failure = err;
        eof = true;
        drainSwr();
        return pendingFrames() > 0;
    }

    std::size_t pendingFrames() const { return pending.empty() ? 0 : pending[0].size() - pendingOffset; }

    void compact()
    {
        if (pendingOffset == 0)
            return;
        for (auto& ch : pending)
            ch.erase(ch.begin(), ch.begin() + std::ptrdiff_t(pendingOffset));
        pendingOffset = 0;
    }

    void append(int produced, std::vector<std::vector<float>>& tmp)
    {
        std::int64_t drop = 0;
        if (skipUntil >= 0) {
            drop = std::clamp<std::int64_t>(skipUntil - nextOut, 0, produced);
            if (nextOut + produced >= skipUntil)
                skipUntil = -1;
        }
        nextOut += produced;
        compact();
        for (int c = 0; c < outChannels; ++c)
            pending[c].insert(pending[c].end(), tmp[c].begin() + drop, tmp[c].begin() + produced);
    }

    void convert(const AVFrame* f)
    {
        if (!setupSwr(f))
            return;
        if (!positioned) {
            // The first frame after a seek fixes the output clock from its timestamp.
            int64_t ts = f->best_effort_timestamp != AV_NOPTS_VALUE ? f->best_effort_timestamp : f->pts;
            const double start = ts != AV_NOPTS_VALUE ? ff::toSeconds(ts, stream->time_base) - origin : 0.0;
            nextOut = std::llround(start * outRate);
            positioned = true;
        }
        const int cap = swr_get_out_samples(swr, f->nb_samples) + 16;
        std::vector<std::vector<float>> tmp(outChannels, std::vector<float>(std::size_t(std::max(cap, 1))));
        std::vector<uint8_t*> outs(outChannels);
        for (int c = 0; c < outChannels; ++c)
            outs[c] = reinterpret_cast<uint8_t*>(tmp[c].data());
        const int n = swr_convert(
            swr, outs.data(), cap, const_cast<const uint8_t**>(f->extended_data), f->nb_samples);
        if (n > 0)
            append(n, tmp);
    }

    void drainSwr()
    {
        if (!swr)
            return;
        const int cap = 4096;
        std::vector<std::vector<float>> tmp(outChannels, std::vector<float>(cap));
        std::vector<uint8_t*> outs(outChannels);
        for (int c = 0; c < outChannels; ++c)
            outs[c] = reinterpret_cast<uint8_t*>(tmp[c].data());
        const int n = swr_convert(swr, outs.data(), cap, nullptr, 0);
        if (n > 0)
            append(n, tmp);
    }
};

AudioStreamReader::AudioStreamReader()
    : d(std::make_unique<Impl>())
{
    liveReaders.fetch_add(1, std::memory_order_relaxed);
}

AudioStreamReader::~AudioStreamReader()
{
    liveReaders.fetch_sub(1, std::memory_order_relaxed);
}

int AudioStreamReader::liveCount()
{
    return liveReaders.load(std::memory_order_relaxed);
}

std::unique_ptr<AudioStreamReader> AudioStreamReader::open(
    const QString& path, std::int32_t trackID, double sampleRate, int channels, MediaError* error)
{
    std::unique_ptr<AudioStreamReader> r(new AudioStreamReader());
    Impl& d = *r->d;
    auto in = ff::openStream(path, trackID, AVMEDIA_TYPE_AUDIO, "audio", error);
    if (!in)
        return {};
    d.fmt = std::move(in->fmt);
    d.streamIndex = in->index;
    d.stream = in->stream;
    d.origin = in->origin;
    d.codec = ff::openDecoder(d.stream, 1, error);
    if (!d.codec)
        return {};
    d.fileName = QFileInfo(path).fileName();
    d.reader.emplace(d.fmt.get(), d.codec.get(), d.streamIndex, d.fileName);
    d.outRate = sampleRate > 0 ? sampleRate : d.stream->codecpar->sample_rate;
    d.outChannels = channels > 0 ? channels : std::max(1, d.stream->codecpar->ch_layout.nb_channels);
    av_channel_layout_default(&d.outLayout, d.outChannels);
    d.pending.assign(std::size_t(d.outChannels), {});
    return r;
}

int AudioStreamReader::channels() const
{
    return d->outChannels;
}
double AudioStreamReader::sampleRate() const
{
    return d->outRate;
}
int AudioStreamReader::sourceChannels() const
{
    return d->stream->codecpar->ch_layout.nb_channels;
}
double AudioStreamReader::sourceSampleRate() const
{
    return d->stream->codecpar->sample_rate;
}
std::optional<MediaError> AudioStreamReader::error() const
{
    return d->failure;
}

bool AudioStreamReader::atEnd() const
{
    return d->eof && d->pendingFrames() == 0;
}

void AudioStreamReader::seek(double seconds)
{
    seconds = std::max(0.0, seconds);
    const int64_t ts = int64_t(std::floor((seconds + d->origin) / av_q2d(d->stream->time_base)));
    if (av_seek_frame(d->fmt.get(), d->streamIndex, ts, AVSEEK_FLAG_BACKWARD) < 0)
        av_seek_frame(d->fmt.get(), d->streamIndex, ts, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY);
    // A flushed decoder keeps some of what it decoded before (an AAC decoder its last window's
    // shape and the like), so the samples after a seek would depend on what was read before it: a
    // decoder opened afresh makes them a function of the position alone, as an export needs.
    if (ff::CodecContextPtr fresh = ff::openDecoder(d->stream, 1, nullptr)) {
        d->codec = std::move(fresh);
        d->reader.emplace(d->fmt.get(), d->codec.get(), d->streamIndex, d->fileName);
    } else {
        avcodec_flush_buffers(d->codec.get());
    }
    if (d->swr) {
        swr_free(&d->swr);
        d->swrInRate = 0;
    }
    for (auto& ch : d->pending)
        ch.clear();
    d->pendingOffset = 0;
    d->reader->reset(ts);
    d->eof = false;
    d->failure.reset();
    d->positioned = false;
    d->skipUntil = std::llround(seconds * d->outRate);
}

int AudioStreamReader::read(float* const* channels, int frames)
{
    int done = 0;
    while (done < frames) {
        if (d->pendingFrames() == 0 && !d->decodeMore())
            break;
        const int n = int(std::min<std::size_t>(d->pendingFrames(), std::size_t(frames - done)));
        for (int c = 0; c < d->outChannels; ++c)
            std::memcpy(
                channels[c] + done, d->pending[c].data() + d->pendingOffset, std::size_t(n) * sizeof(float));
        d->pendingOffset += std::size_t(n);
        done += n;
    }
    return done;
}

} // namespace tx
