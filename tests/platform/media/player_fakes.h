// Stand-ins for an item's compositor and audio lanes, so player tests control exactly when each
// frame is composed and what each lane gives.
#pragma once

#include "platform/media/audio_output_silent.h"
#include "platform/media/media_error.h"
#include "platform/media/pixel_buffer.h"
#include "platform/media/player.h"
#include "platform/media/player_audio_lane.h"
#include "platform/media/player_video_source.h"

#include <QSize>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <optional>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

namespace tx::test {

// Player options on a test clock and scheduler, with the silent sound output.
inline Player::Options silentPlayerOptions(Clock& clock, Scheduler& scheduler)
{
    Player::Options o;
    o.clock = &clock;
    o.scheduler = &scheduler;
    o.makeOutput
        = [](AudioRingBuffer& ring, const Clock& c) { return std::make_unique<SilentAudioOutput>(ring, c); };
    return o;
}

// A compositor that draws a 4x4 frame whose blue byte is the frame number (mod 256). In automatic
// mode it finishes each request inside request(); otherwise the test finishes them.
class FakeCompositor final : public PlayerVideoSource {
public:
    explicit FakeCompositor(double frameDuration = 1.0 / 30.0, int lanes = 2, bool automatic = true)
        : frameDuration_(frameDuration)
        , lanes_(lanes)
        , automatic_(automatic)
    {
    }

    double frameDuration() const override { return frameDuration_; }
    int maxInFlight() const override { return lanes_; }

    // Frames drawn from now on are this large (4x4 by default); only their first pixel is written.
    // With `decoded`, each carries a YUV 4:2:0 picture of its size as a decoder's frame does.
    void setFrameSize(QSize size, bool decoded = false)
    {
        std::lock_guard lock(mutex_);
        frameSize_ = size;
        decoded_ = decoded;
    }

    void request(double time, Completion done) override
    {
        std::unique_lock lock(mutex_);
        requested_.push_back(time);
        const bool failsHere = failAt_ && std::abs(time - *failAt_) < 1e-9;
        if (failure_ && (!failAt_ || failsHere)) {
            Result r;
            r.error = *failure_;
            lock.unlock();
            done(std::move(r));
            return;
        }
        if (!automatic_) {
            pending_.push_back({time, std::move(done)});
            return;
        }
        drawn_.push_back(time);
        lock.unlock();
        done(Result {draw(time), std::nullopt, false});
    }

    void cancelAll() override
    {
        std::vector<Pending> cancelled;
        {
            std::lock_guard lock(mutex_);
            cancelled.swap(pending_);
        }
        for (auto& p : cancelled)
            p.done(Result {nullptr, std::nullopt, true});
    }

    // Finishes the oldest pending request; returns its time, or -1 when none is pending.
    double finishOldest()
    {
        Pending p;
        {
            std::lock_guard lock(mutex_);
            if (pending_.empty())
                return -1;
            p = std::move(pending_.front());
            pending_.erase(pending_.begin());
            drawn_.push_back(p.time);
        }
        p.done(Result {draw(p.time), std::nullopt, false});
        return p.time;
    }

    // Fails every request from now on, or only those for the frame at `time`.
    void failWith(MediaError error, std::optional<double> time = std::nullopt)
    {
        std::lock_guard lock(mutex_);
        failure_ = std::move(error);
        failAt_ = time;
    }

    std::vector<double> requested() const
    {
        std::lock_guard lock(mutex_);
        return requested_;
    }
    std::vector<double> drawn() const
    {
        std::lock_guard lock(mutex_);
        return drawn_;
    }
    std::size_t pendingCount() const
    {
        std::lock_guard lock(mutex_);
        return pending_.size();
    }

    static int frameNumberOf(const PixelBuffer& buffer) { return buffer.data()[0]; }

private:
    struct Pending {
        double time = 0;
        Completion done;
    };

    PixelBufferRef draw(double time) const
    {
        QSize size;
        bool decoded = false;
        {
            std::lock_guard lock(mutex_);
            size = frameSize_;
            decoded = decoded_;
        }
        auto buffer = std::make_shared<PixelBuffer>(size.width(), size.height());
        const auto n = std::uint32_t(std::lround(time / frameDuration_)) & 0xff;
        if (size == QSize(4, 4))
            buffer->fill(0xff000000u | n);
        else
            *reinterpret_cast<std::uint32_t*>(buffer->data()) = 0xff000000u | n;
        if (decoded) {
            AVFrame* yuv = av_frame_alloc();
            yuv->format = AV_PIX_FMT_YUV420P;
            yuv->width = size.width();
            yuv->height = size.height();
            if (av_frame_get_buffer(yuv, 0) == 0)
                buffer->setYuvSource(std::make_shared<const YuvPicture>(yuv));
            av_frame_free(&yuv);
        }
        return buffer;
    }

    double frameDuration_;
    int lanes_;
    bool automatic_;
    mutable std::mutex mutex_;
    QSize frameSize_ {4, 4};
    bool decoded_ = false;
    std::vector<double> requested_;
    std::vector<double> drawn_;
    std::vector<Pending> pending_;
    std::optional<MediaError> failure_;
    std::optional<double> failAt_;
};

// A lane giving a constant level on both channels; can be made late or not yet primed.
class FakeLane final : public PlayerAudioLane {
public:
    explicit FakeLane(float level)
        : level_(level)
    {
    }

    void seek(double time) override { seekTime = time; }
    bool primed() const override { return primed_.load(); }
    bool render(float* const* channels, int frames, double) override
    {
        renders.fetch_add(1);
        if (late.load())
            return false;
        std::fill(channels[0], channels[0] + frames, level_);
        std::fill(channels[1], channels[1] + frames, level_);
        return true;
    }

    std::atomic<bool> primed_ {true};
    std::atomic<bool> late {false};
    std::atomic<int> renders {0};
    double seekTime = -1;

private:
    float level_;
};

} // namespace tx::test
