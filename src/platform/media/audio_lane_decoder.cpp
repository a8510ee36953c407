#include "platform/media/audio_lane_decoder.h"

#include "platform/media/asset.h"
#include "platform/media/audio_stream_reader.h"
#include "platform/media/decoding_pool.h"

#include <rubberband/RubberBandStretcher.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

namespace tx {

namespace {

constexpr int kRingBlocks = 64; // about 1.4 s ahead at 48 kHz
constexpr int kPrimeBlocks = 4;
constexpr int kBlocksPerStep = 4; // one pool step, so that other lanes and tracks get their turn
constexpr double kRate = AudioLaneDecoder::kSampleRate;

} // namespace

// The types AudioLaneDecoder::Impl holds are named, not file-local: a member of a class with
// external linkage must not have a type with internal linkage.
namespace audio_lane_decoder_detail {

// Turns a source stream into the lane's output at a given speed. Owns the reader of the asset
// track it plays. Decoder thread only.
class Chain {
public:
    Chain(std::unique_ptr<AudioStreamReader> reader, TimePitchAlgorithm algorithm)
        : reader_(std::move(reader))
        , algorithm_(algorithm)
    {
    }

    const std::shared_ptr<Asset>& asset() const { return asset_; }
    // Why the source stopped short (a damaged file); none while it reads well.
    std::optional<MediaError> error() const { return reader_->error(); }
    std::int32_t trackID() const { return trackID_; }
    // Source time the chain has consumed up to, seconds.
    double sourcePosition() const { return sourcePos_; }

    void bind(std::shared_ptr<Asset> asset, std::int32_t trackID)
    {
        asset_ = std::move(asset);
        trackID_ = trackID;
    }

    void start(double sourceSeconds, double rate)
    {
        reader_->seek(sourceSeconds);
        sourcePos_ = sourceSeconds;
        inCount_ = inOffset_ = 0;
        phase_ = 0;
        rate_ = rate;
        stretcher_.reset();
    }

    void setRate(double rate) { rate_ = rate; }

    // Fills `frames` output frames at the current rate.
    void pull(float* l, float* r, int frames)
    {
        if (std::abs(rate_ - 1.0) < 1e-9 && !stretcher_ && phase_ == 0 && inCount_ == inOffset_) {
            float* ch[2] = {l, r};
            const int n = reader_->read(ch, frames);
            zero(l, r, n, frames);
            sourcePos_ += n / kRate;
            return;
        }
        if (algorithm_ == TimePitchAlgorithm::varispeed || (std::abs(rate_ - 1.0) < 1e-9 && !stretcher_))
            varispeed(l, r, frames);
        else
            spectral(l, r, frames);
    }

private:
    static void zero(float* l, float* r, int from, int to)
    {
        if (from < to) {
            std::fill(l + from, l + to, 0.0f);
            std::fill(r + from, r + to, 0.0f);
        }
    }

    // Keeps at least `need` unread input frames buffered (fewer at the end of the stream).
    void fill(int need)
    {
        if (inCount_ - inOffset_ >= need)
            return;
        if (inOffset_ > 0) {
            const int keep = inCount_ - inOffset_;
            for (auto& ch : in_)
                std::memmove(ch.data(), ch.data() + inOffset_, std::size_t(keep) * sizeof(float));
            inCount_ = keep;
            inOffset_ = 0;
        }
        if (int(in_[0].size()) < need + 4096)
            for (auto& ch : in_)
                ch.resize(std::size_t(need + 4096));
        while (inCount_ < need) {
            float* ch[2] = {in_[0].data() + inCount_, in_[1].data() + inCount_};
            const int want = int(in_[0].size()) - inCount_;
            const int n = reader_->read(ch, want);
            if (n <= 0) {
                // Past the end: silence, so interpolation has neighbours.
                std::fill(in_[0].begin() + inCount_, in_[0].begin() + need, 0.0f);
                std::fill(in_[1].begin() + inCount_, in_[1].begin() + need, 0.0f);
                inCount_ = need;
                break;
            }
            inCount_ += n;
        }
    }

    // Resampling by the speed with 4-point cubic interpolation: the pitch follows the speed.
    void varispeed(float* l, float* r, int frames)
    {
        for (int i = 0; i < frames; ++i) {
            fill(4);
            const float* a = in_[0].data() + inOffset_;
            const float* b = in_[1].data() + inOffset_;
            const float x = float(phase_);
            auto cubic = [x](const float* p) {
                // Catmull-Rom between p[1] and p[2]; p[0] is the sample before.
                const float c0 = p[1], c1 = 0.5f * (p[2] - p[0]);
                const float c2 = p[0] - 2.5f * p[1] + 2.0f * p[2] - 0.5f * p[3];
                const float c3 = 0.5f * (p[3] - p[0]) + 1.5f * (p[1] - p[2]);
                return ((c3 * x + c2) * x + c1) * x + c0;
            };
            l[i] = cubic(a);
            r[i] = cubic(b);
            phase_ += rate_;
            const int whole = int(phase_);
            phase_ -= whole;
            inOffset_ += whole;
            sourcePos_ += rate_ / kRate;
        }
    }

    // Rubber Band in real-time mode: pitch kept, time ratio = 1 / speed.
    void spectral(float* l, float* r, int frames)
    {
        using RubberBand::RubberBandStretcher;
        if (!stretcher_) {
            stretcher_ = std::make_unique<RubberBandStretcher>(size_t(kRate), 2,
                RubberBandStretcher::OptionProcessRealTime | RubberBandStretcher::OptionChannelsTogether
                    | RubberBandStretcher::OptionPitchHighConsistency,
                1.0 / rate_, 1.0);
            stretcher_->setMaxProcessSize(kChunk);
            // Prime with silence and drop the start delay so output sample 0 is input sample 0.
            const int pad = int(stretcher_->getPreferredStartPad());
            std::vector<float> zeros(std::size_t(std::max(pad, 1)), 0.0f);
            for (int done = 0; done < pad;) {
                const int n = std::min(kChunk, pad - done);
                const float* ch[2] = {zeros.data(), zeros.data()};
                stretcher_->process(ch, size_t(n), false);
                done += n;
            }
            toDrop_ = int(stretcher_->getStartDelay());
        }
        stretcher_->setTimeRatio(1.0 / rate_);
        int done = 0;
        std::array<std::vector<float>, 2> drop;
        while (done < frames) {
            int avail = stretcher_->available();
            if (avail > 0 && toDrop_ > 0) {
                const int n = std::min(avail, toDrop_);
                for (auto& v : drop)
                    v.resize(std::size_t(n));
                float* ch[2] = {drop[0].data(), drop[1].data()};
                stretcher_->retrieve(ch, size_t(n));
                toDrop_ -= n;
                continue;
            }
            if (avail > 0) {
                const int n = std::min(avail, frames - done);
                float* ch[2] = {l + done, r + done};
                stretcher_->retrieve(ch, size_t(n));
                done += n;
                continue;
            }
            fill(kChunk);
            const float* ch[2] = {in_[0].data() + inOffset_, in_[1].data() + inOffset_};
            const int n = std::min<int>(kChunk,
                int(stretcher_->getSamplesRequired()) > 0 ? int(stretcher_->getSamplesRequired()) : kChunk);
            stretcher_->process(ch, size_t(n), false);
            inOffset_ += n;
            sourcePos_ += n / kRate;
        }
    }

    static constexpr int kChunk = 1024;
    std::unique_ptr<AudioStreamReader> reader_;
    TimePitchAlgorithm algorithm_;
    std::shared_ptr<Asset> asset_;
    std::int32_t trackID_ = 0;
    double sourcePos_ = 0;
    double rate_ = 1;
    double phase_ = 0;
    std::array<std::vector<float>, 2> in_;
    int inCount_ = 0, inOffset_ = 0;
    std::unique_ptr<RubberBand::RubberBandStretcher> stretcher_;
    int toDrop_ = 0;
};

struct Block {
    std::int64_t position = 0; // composition sample of the first frame
    std::uint64_t generation = 0;
    float l[AudioLaneDecoder::kBlockFrames];
    float r[AudioLaneDecoder::kBlockFrames];
};

} // namespace audio_lane_decoder_detail

struct AudioLaneDecoder::Impl final : DecodingPool::Client {
    using Block = audio_lane_decoder_detail::Block;
    using Chain = audio_lane_decoder_detail::Chain;

    CompositionTrack track;
    TimePitchAlgorithm algorithm;
    Mode mode;

    std::unique_ptr<Block[]> ring {new Block[kRingBlocks]};
    // Monotonic counters: blocks pushed by the decoder and taken by the reader.
    alignas(64) std::atomic<std::uint64_t> head {0};
    alignas(64) std::atomic<std::uint64_t> tail {0};
    // Where the reader wants the stream: a new generation means "restart at requestPosition".
    std::atomic<std::uint64_t> generation {1};
    std::atomic<std::int64_t> requestPosition {0};
    std::atomic<bool> stop {false};
    std::atomic<std::int64_t> primedFrames {0}; // frames decoded at the current generation
    std::atomic<std::int64_t> late {0};
    std::int64_t expected = -1; // reader: the position that continues the last read
    DecodingPool& pool = DecodingPool::shared();
    mutable std::mutex errorMutex; // never taken on the reader's real-time path
    std::optional<MediaError> error; // the first source that could not be read

    // Pool step state (steps never overlap).
    std::uint64_t gen = 0;
    std::int64_t pos = 0;
    std::unique_ptr<Chain> chain;
    std::int64_t chainNext = -1; // composition sample the chain would produce next
    std::size_t chainSegment = SIZE_MAX;

    Impl(const CompositionTrack& t, TimePitchAlgorithm a, Mode m)
        : track(t)
        , algorithm(a)
        , mode(m)
    {
    }

    // Lock-free: the real-time reader calls it.
    void notifyWorker() { pool.wake(); }

    void recordError(const MediaError& e)
    {
        std::lock_guard lock(errorMutex);
        if (!error)
            error = e;
    }

    std::int64_t toSample(MediaTime t) const { return std::llround(t.seconds() * kRate); }

    // Produces the lane's samples [pos, pos + n).
    void produce(float* l, float* r, std::int64_t pos, int n)
    {
        const auto& segs = track.segments();
        int i = 0;
        while (i < n) {
            const std::int64_t p = pos + i;
            // The segment holding p (segments are contiguous and sorted).
            std::size_t s = 0;
            while (s < segs.size() && toSample(segs[s].target.end()) <= p)
                ++s;
            if (s == segs.size() || toSample(segs[s].target.start) > p || segs[s].isEmpty()) {
                const std::int64_t until = s < segs.size() && toSample(segs[s].target.start) > p
                    ? toSample(segs[s].target.start)
                    : (s < segs.size() ? toSample(segs[s].target.end()) : p + (n - i));
                const int m = int(std::min<std::int64_t>(until - p, n - i));
                std::fill(l + i, l + i + m, 0.0f);
                std::fill(r + i, r + i + m, 0.0f);
                chainNext = -1;
                i += m;
                continue;
            }
            const auto& seg = segs[s];
            const int m = int(std::min<std::int64_t>(toSample(seg.target.end()) - p, n - i));
            const double rate = seg.rate();
            if (!positionChain(s, p, rate)) {
                std::fill(l + i, l + i + m, 0.0f);
                std::fill(r + i, r + i + m, 0.0f);
                i += m;
                continue;
            }
            chain->pull(l + i, r + i, m);
            if (auto e = chain->error())
                recordError(*e);
            chainNext = p + m;
            i += m;
        }
    }

    // Makes the chain continue at composition sample p inside segment s.
    bool positionChain(std::size_t s, std::int64_t p, double rate)
    {
        const auto& seg = track.segments()[s];
        const bool sameSource = chain && chain->asset() == seg.asset && chain->trackID() == seg.sourceTrackID;
        if (sameSource && chainNext == p) {
            if (s == chainSegment) {
                chain->setRate(rate);
                return true;
            }
            // The next piece continues where the last one stopped in the source (speed ramps are
            // cut into many such pieces): keep decoding without a seek.
            const double want = seg.source.start.seconds();
            if (std::abs(chain->sourcePosition() - want) < 0.002) {
                chain->setRate(rate);
                chainSegment = s;
                return true;
            }
        }
        if (!sameSource) {
            chain.reset(); // the source passed closes before the next one opens
            MediaError err;
            auto reader = AudioStreamReader::open(seg.asset->path(), seg.sourceTrackID, kRate, 2, &err);
            if (!reader) {
                recordError(err);
                chain.reset();
                return false;
            }
            chain = std::make_unique<Chain>(std::move(reader), algorithm);
            chain->bind(seg.asset, seg.sourceTrackID);
        }
        const double src
            = seg.source.start.seconds() + (double(p) / kRate - seg.target.start.seconds()) * rate;
        chain->start(src, rate);
        chainSegment = s;
        return true;
    }

    // Sound being played must never wait behind pictures decoded ahead.
    bool isUrgent() const override { return mode == Mode::realTime; }

    bool wantsWork() override
    {
        if (stop.load())
            return false;
        return generation.load(std::memory_order_acquire) != gen
            || head.load(std::memory_order_relaxed) - tail.load(std::memory_order_acquire)
            < std::uint64_t(kRingBlocks);
    }

    // Decodes a few blocks into the ring, on a pool worker.
    void step() override
    {
        for (int k = 0; k < kBlocksPerStep && !stop.load(); ++k) {
            const std::uint64_t g = generation.load(std::memory_order_acquire);
            if (g != gen) {
                gen = g;
                pos = requestPosition.load(std::memory_order_acquire);
                chainNext = -1;
                primedFrames.store(0);
            }
            const std::uint64_t h = head.load(std::memory_order_relaxed);
            if (h - tail.load(std::memory_order_acquire) >= std::uint64_t(kRingBlocks))
                return;
            Block& b = ring[h % kRingBlocks];
            produce(b.l, b.r, pos, kBlockFrames);
            b.position = pos;
            b.generation = gen;
            pos += kBlockFrames;
            head.store(h + 1, std::memory_order_release);
            head.notify_all();
            if (generation.load(std::memory_order_acquire) == gen)
                primedFrames.fetch_add(kBlockFrames);
        }
    }
};

AudioLaneDecoder::AudioLaneDecoder(const CompositionTrack& track, TimePitchAlgorithm algorithm, Mode mode)
    : d(std::make_unique<Impl>(track, algorithm, mode))
{
    d->pool.add(d.get());
}

AudioLaneDecoder::~AudioLaneDecoder()
{
    d->stop.store(true);
    d->head.notify_all();
    d->pool.remove(d.get());
}

std::optional<MediaError> AudioLaneDecoder::error() const
{
    std::lock_guard lock(d->errorMutex);
    return d->error;
}

void AudioLaneDecoder::seek(double seconds)
{
    const std::int64_t pos = std::llround(std::max(0.0, seconds) * kRate);
    d->requestPosition.store(pos, std::memory_order_release);
    d->generation.fetch_add(1, std::memory_order_acq_rel);
    d->primedFrames.store(0);
    // The reader is not running: drop what was decoded for elsewhere so the decoder has room.
    d->tail.store(d->head.load(std::memory_order_acquire), std::memory_order_release);
    d->expected = pos;
    d->notifyWorker();
}

bool AudioLaneDecoder::primed() const
{
    return d->primedFrames.load() >= std::int64_t(kPrimeBlocks) * kBlockFrames;
}

std::int64_t AudioLaneDecoder::lateReads() const
{
    return d->late.load();
}

bool AudioLaneDecoder::read(float* const* channels, int frames, std::int64_t position)
{
    Impl& s = *d;
    if (position != s.expected) {
        // A jump the owner did not announce: restart decoding there; until it arrives, silence.
        s.requestPosition.store(position, std::memory_order_release);
        s.generation.fetch_add(1, std::memory_order_acq_rel);
        s.notifyWorker();
    }
    s.expected = position + frames;
    const std::uint64_t gen = s.generation.load(std::memory_order_acquire);
    int out = 0;
    bool complete = true;
    while (out < frames) {
        const std::uint64_t t = s.tail.load(std::memory_order_relaxed);
        const std::uint64_t h = s.head.load(std::memory_order_acquire);
        if (t == h) {
            if (s.mode == Mode::offline && !s.stop.load()) {
                s.head.wait(h, std::memory_order_acquire);
                continue;
            }
            complete = false;
            break;
        }
        const Impl::Block& b = s.ring[t % kRingBlocks];
        const std::int64_t want = position + out;
        if (b.generation != gen || b.position + kBlockFrames <= want) {
            s.tail.store(t + 1, std::memory_order_release);
            s.notifyWorker();
            continue;
        }
        if (b.position > want) {
            // Cannot happen for a decoder positioned at `want`; treat as not decoded.
            complete = false;
            break;
        }
        const int offset = int(want - b.position);
        const int n = std::min(kBlockFrames - offset, frames - out);
        std::memcpy(channels[0] + out, b.l + offset, std::size_t(n) * sizeof(float));
        std::memcpy(channels[1] + out, b.r + offset, std::size_t(n) * sizeof(float));
        out += n;
        if (offset + n == kBlockFrames) {
            s.tail.store(t + 1, std::memory_order_release);
            s.notifyWorker();
        }
    }
    if (!complete) {
        std::memset(channels[0] + out, 0, std::size_t(frames - out) * sizeof(float));
        std::memset(channels[1] + out, 0, std::size_t(frames - out) * sizeof(float));
        s.late.fetch_add(1, std::memory_order_relaxed);
    }
    return complete;
}

} // namespace tx
