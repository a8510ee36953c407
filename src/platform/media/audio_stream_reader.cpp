#include "platform/media/audio_stream_reader.h"

#include "platform/media/ffmpeg_support.h"

#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <numeric>
#include <vector>

namespace tx {

namespace {
std::atomic<int> liveReaders {0};
}

// How a seek lands on the file's own sound. A decoder started at the target lacks what the frames
// before it would have left (an AAC frame overlaps half of the one before), and a resampler
// started there lacks the previous samples and runs at another fractional phase than a read from
// the start. So a seek decodes from a pre-roll before the target, only to prime the decoder, and
// starts the resampler at an input sample where a read from the start has the same phase (a
// multiple of the rates' period: 147 input samples for 160 output ones from 44.1 kHz to 48 kHz),
// far enough before the target for its filter history to fill: the samples from the target on are
// then a straight read's, to the bit for a decoder without random parts (noise substitution draws
// from a generator that runs from the stream's start).
struct AudioStreamReader::Impl {
    // Input samples decoded before a seek's target at the least: eight AAC frames, two of a codec
    // with long frames; an MP3 frame may take its data from up to 511 bytes before it, several
    // frames at a low bit rate.
    static constexpr int kLeastPreroll = 8192;
    // Input samples the resampler reads before its first output at the target, at or below
    // the output rate (its filter's half length is 16 for the default 32 taps; the rest is margin);
    // scaled by the rate ratio above it.
    static constexpr int kResamplerSettle = 128;
    // Seeks a demuxer may land late at (a file indexed coarsely) before the pre-roll is accepted
    // as found; each tries four times as far back.
    static constexpr int kLandingAttempts = 4;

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
    std::vector<std::vector<float>> scratch; // the resampler's output, per channel
    std::vector<const uint8_t*> inputs; // a frame's planes from the first sample fed
    std::vector<uint8_t*> outputs; // the scratch channels' starts
    std::int64_t skipUntil = -1; // absolute output sample index of the seek target; -1: none
    std::int64_t nextOut = 0; // absolute output sample index of the next converted sample

    // The seek under way, until its first frame is fed to the resampler.
    struct Landing {
        double seconds = 0; // the target
        int attempt = 0; // how many times the demuxer landed too late
        bool atStart = false; // the demuxer was sent to the stream's first packet
        bool decoded = false; // a frame came: inNext counts the decoder's input samples
        std::int64_t inNext = 0; // input sample of the next decoded frame (at its rate)
    };
    std::optional<Landing> landing;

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

    int outRateHz() const { return int(std::lround(outRate)); }

    // Seconds a decoder needs before the samples it gives match a read from the start: none for
    // plain samples, else what the stream declares (a codec's seek pre-roll, its encoder's
    // priming) or two frames, and never less than kLeastPreroll. After a demuxer landed late, four
    // times as far back for each time it did.
    double decoderPreroll(int attempt) const
    {
        const AVCodecParameters* par = stream->codecpar;
        const double rate = par->sample_rate > 0 ? par->sample_rate : outRate;
        std::int64_t samples = 0;
        if (av_get_exact_bits_per_sample(par->codec_id) <= 0)
            samples = std::max<std::int64_t>(
                {2 * std::int64_t(par->frame_size), kLeastPreroll, par->seek_preroll, par->initial_padding});
        if (attempt > 0)
            samples = std::max<std::int64_t>(samples, kLeastPreroll) << (2 * attempt);
        return double(samples) / rate;
    }

    // Where a seek to output sample `target` starts the resampler for input at `rate`: output
    // sample `out`, a whole number of the rates' periods, `in` the input sample at the same time.
    struct ResamplerStart {
        std::int64_t out = 0;
        std::int64_t in = 0;
    };
    ResamplerStart resamplerStart(std::int64_t target, int rate) const
    {
        const int out = outRateHz();
        if (rate <= 0 || rate == out)
            return {target, target};
        const std::int64_t g = std::gcd(std::int64_t(rate), std::int64_t(out));
        const std::int64_t inPeriod = rate / g, outPeriod = out / g;
        const std::int64_t settleIn
            = std::int64_t(kResamplerSettle) * std::max<std::int64_t>(1, (rate + out - 1) / out);
        const std::int64_t settleOut = (settleIn * out + rate - 1) / rate;
        const std::int64_t first = target - settleOut;
        // Rounded down to a whole period (also below zero).
        const std::int64_t periods = first >= 0 ? first / outPeriod : -((-first + outPeriod - 1) / outPeriod);
        return {periods * outPeriod, periods * inPeriod};
    }

    std::int64_t toTicks(double seconds) const
    {
        return std::int64_t(std::floor((seconds + origin) / av_q2d(stream->time_base)));
    }

    // Sends the demuxer to the stream's packet at or before `seconds` (relative to the asset's
    // start), opens a fresh decoder and resampler, and forgets what was converted.
    void repositionTo(double seconds, std::int64_t targetTicks)
    {
        const std::int64_t ts = toTicks(seconds);
        if (av_seek_frame(fmt.get(), streamIndex, ts, AVSEEK_FLAG_BACKWARD) < 0) {
            // Some demuxers refuse a time before their first index entry: the stream's start then.
            const std::int64_t start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : toTicks(0);
            if (ts >= start || av_seek_frame(fmt.get(), streamIndex, start, AVSEEK_FLAG_BACKWARD) < 0)
                av_seek_frame(
                    fmt.get(), streamIndex, std::max(ts, start), AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY);
        }
        // A flushed decoder keeps some of what it decoded before (an AAC decoder its last window's
        // shape and the like), so the samples after a seek would depend on what was read before
        // it: a decoder opened afresh makes them a function of the position alone, as an export
        // needs.
        if (ff::CodecContextPtr fresh = ff::openDecoder(stream, 1, nullptr)) {
            codec = std::move(fresh);
            reader.emplace(fmt.get(), codec.get(), streamIndex, fileName);
        } else {
            avcodec_flush_buffers(codec.get());
        }
        if (swr) {
            swr_free(&swr);
            swrInRate = 0;
        }
        for (auto& ch : pending)
            ch.clear();
        pendingOffset = 0;
        reader->reset(targetTicks);
        eof = false;
        failure.reset();
    }

    // Starts (or, after a late landing, restarts) the seek under way, its pre-roll grown fourfold
    // with each attempt.
    void land()
    {
        Landing& l = *landing;
        const int rate = stream->codecpar->sample_rate > 0 ? stream->codecpar->sample_rate : outRateHz();
        const std::int64_t target = std::llround(l.seconds * outRate);
        const double feedFrom = double(resamplerStart(target, rate).in) / rate;
        const double preroll = decoderPreroll(l.attempt);
        const double from = feedFrom - preroll;
        // At or before the stream's start: its first packet (an AAC stream's priming one lies
        // before time zero), where a read from the start begins too.
        const double streamStart = stream->start_time != AV_NOPTS_VALUE
            ? ff::toSeconds(stream->start_time, stream->time_base) - origin
            : 0.0;
        l.atStart = from <= streamStart;
        l.decoded = false;
        repositionTo(l.atStart ? std::min(from, streamStart - preroll) : from, toTicks(l.seconds));
    }

    // Decodes one more frame into `pending` (none while a seek's pre-roll is decoded); false at
    // the end of the stream or on damage.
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

    void append(int produced)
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
            pending[c].insert(pending[c].end(), scratch[c].begin() + drop, scratch[c].begin() + produced);
    }

    // Input sample of a decoded frame's start, at its own rate, from its timestamp. A time base
    // coarser than a sample (Matroska's millisecond) blurs it; the frames of a codec whose frames
    // are all one length lie on that length's grid from the stream's start, which the blur is far
    // smaller than.
    std::int64_t frameStart(const AVFrame* f) const
    {
        const int64_t ts = f->best_effort_timestamp != AV_NOPTS_VALUE ? f->best_effort_timestamp : f->pts;
        const double seconds = ts != AV_NOPTS_VALUE ? ff::toSeconds(ts, stream->time_base) - origin : 0.0;
        const double at = seconds * f->sample_rate;
        const AVCodecParameters* par = stream->codecpar;
        const double tick = f->sample_rate * av_q2d(stream->time_base);
        if (ts == AV_NOPTS_VALUE || tick <= 1 || par->frame_size <= 0 || par->sample_rate <= 0)
            return std::llround(at);
        const std::int64_t grid = std::llround(double(par->frame_size) * f->sample_rate / par->sample_rate);
        if (grid < 4 * tick)
            return std::llround(at);
        const std::int64_t first = stream->start_time != AV_NOPTS_VALUE
            ? std::llround((ff::toSeconds(stream->start_time, stream->time_base) - origin) * f->sample_rate)
            : 0;
        return first + std::llround((at - double(first)) / double(grid)) * grid;
    }

    // Where a seek's pre-roll stands with this frame: -1 to drop it (it primes the decoder, or
    // the demuxer landed too late and was sent further back), else the number of its samples
    // to leave out before the resampler, with nextOut set for its first one fed.
    int placeFrame(const AVFrame* f)
    {
        Landing& l = *landing;
        if (f->sample_rate <= 0)
            return -1;
        const std::int64_t target = std::llround(l.seconds * outRate);
        const ResamplerStart s = resamplerStart(target, f->sample_rate);
        if (!l.decoded) {
            l.decoded = true;
            l.inNext = frameStart(f);
            // A timestamp is known to a tick: a coarse time base (a millisecond) blurs it.
            const std::int64_t slack = std::max<std::int64_t>(
                1, std::llround(std::ceil(f->sample_rate * av_q2d(stream->time_base))));
            const auto preroll = std::int64_t(std::ceil(decoderPreroll(l.attempt) * f->sample_rate - 1e-6));
            if (!l.atStart && l.inNext + preroll > s.in + slack && l.attempt + 1 < kLandingAttempts) {
                ++l.attempt;
                land();
                return -1;
            }
        }
        const std::int64_t begin = l.inNext;
        l.inNext += f->nb_samples;
        if (l.inNext <= s.in)
            return -1;
        landing.reset();
        if (begin >= s.in) {
            // Nothing before the resampler's start was decoded (the stream begins there, or a
            // landing too late to do better): the frame's own time.
            nextOut = std::llround(double(begin) * outRate / f->sample_rate);
            return 0;
        }
        nextOut = s.out;
        return int(s.in - begin);
    }

    void convert(const AVFrame* f)
    {
        int skip = 0;
        if (landing) {
            skip = placeFrame(f);
            if (skip < 0)
                return;
        }
        if (!setupSwr(f))
            return;
        const int count = f->nb_samples - skip;
        const int channels = f->ch_layout.nb_channels;
        const int bytes = av_get_bytes_per_sample(AVSampleFormat(f->format));
        if (av_sample_fmt_is_planar(AVSampleFormat(f->format))) {
            inputs.assign(f->extended_data, f->extended_data + channels);
            for (auto& p : inputs)
                p += std::ptrdiff_t(skip) * bytes;
        } else {
            inputs.assign(1, f->extended_data[0] + std::ptrdiff_t(skip) * bytes * channels);
        }
        resample(inputs.data(), count);
    }

    // Runs `count` input samples (none: the resampler's tail) through the resampler into pending.
    void resample(const uint8_t** in, int count)
    {
        const int cap = std::max(swr_get_out_samples(swr, count) + 16, 1);
        scratch.resize(std::size_t(outChannels));
        outputs.resize(std::size_t(outChannels));
        for (int c = 0; c < outChannels; ++c) {
            if (scratch[c].size() < std::size_t(cap))
                scratch[c].resize(std::size_t(cap));
            outputs[c] = reinterpret_cast<uint8_t*>(scratch[c].data());
        }
        const int n = swr_convert(swr, outputs.data(), cap, in, count);
        if (n > 0)
            append(n);
    }

    void drainSwr()
    {
        if (swr && !landing)
            resample(nullptr, 0);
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
    d->landing = Impl::Landing {};
    d->landing->seconds = seconds;
    d->skipUntil = std::llround(seconds * d->outRate);
    d->land();
}

int AudioStreamReader::read(float* const* channels, int frames)
{
    int done = 0;
    while (done < frames) {
        if (d->pendingFrames() == 0 && !d->decodeMore())
            break;
        const int n = int(std::min<std::size_t>(d->pendingFrames(), std::size_t(frames - done)));
        if (n == 0)
            continue; // a frame of a seek's pre-roll
        for (int c = 0; c < d->outChannels; ++c)
            std::memcpy(
                channels[c] + done, d->pending[c].data() + d->pendingOffset, std::size_t(n) * sizeof(float));
        d->pendingOffset += std::size_t(n);
        done += n;
    }
    return done;
}

} // namespace tx
