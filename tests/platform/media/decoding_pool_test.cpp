// The shared decoding pool: clients step one at a time each, all of them get their turn, removal
// waits for a running step, and opening tracks and lanes starts no threads of their own.
#include "media_fixtures.h"

#include "platform/image/work_pool.h"
#include "platform/media/asset.h"
#include "platform/media/audio_lane_decoder.h"
#include "platform/media/composition.h"
#include "platform/media/decoding_pool.h"
#include "platform/media/track_frame_source.h"

#include <QDir>
#include <atomic>
#include <future>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <thread>

namespace tx {

namespace fx = tx::test::media;

namespace {

// Wants `budget` steps; notes whether two of its steps ever overlapped.
class CountingClient final : public DecodingPool::Client {
public:
    explicit CountingClient(int budget)
        : left(budget)
    {
    }
    bool wantsWork() override { return left.load() > 0; }
    void step() override
    {
        if (inStep.exchange(true))
            overlapped = true;
        std::this_thread::yield(); // widen the window in which an overlap would show
        --left;
        ++steps;
        inStep = false;
    }
    std::atomic<int> left;
    std::atomic<int> steps {0};
    std::atomic<bool> inStep {false};
    std::atomic<bool> overlapped {false};
};

TEST(DecodingPool, EveryClientStepsAloneUntilItsWorkIsDone)
{
    DecodingPool pool(4);
    std::vector<std::unique_ptr<CountingClient>> clients;
    for (int budget : {1, 50, 500, 2000})
        clients.push_back(std::make_unique<CountingClient>(budget));
    for (auto& c : clients)
        pool.add(c.get());
    // remove() returns once no step runs; wait for the work itself through the counters.
    for (auto& c : clients)
        while (c->left.load() > 0)
            std::this_thread::yield();
    for (auto& c : clients) {
        pool.remove(c.get());
        EXPECT_FALSE(c->overlapped.load());
        EXPECT_EQ(c->left.load(), 0);
    }
}

// A client whose step is held until the test releases it.
class HeldClient final : public DecodingPool::Client {
public:
    bool wantsWork() override { return !done.load(); }
    void step() override
    {
        entered.set_value();
        release.get_future().wait();
        done = true;
    }
    std::promise<void> entered, release;
    std::atomic<bool> done {false};
};

TEST(DecodingPool, RemoveWaitsForTheRunningStep)
{
    DecodingPool pool(2);
    HeldClient client;
    pool.add(&client);
    client.entered.get_future().wait();
    auto removed = std::async(std::launch::async, [&] { pool.remove(&client); });
    EXPECT_EQ(removed.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout)
        << "removed while its step still ran";
    client.release.set_value();
    removed.get();
    EXPECT_TRUE(client.done.load());
}

// Steps once while held by the test, then records its name in the shared order of steps.
class OrderedClient final : public DecodingPool::Client {
public:
    OrderedClient(std::string n, bool u, std::vector<std::string>& o, std::mutex& m)
        : name(std::move(n))
        , urgent(u)
        , order(o)
        , orderMutex(m)
    {
    }
    bool wantsWork() override { return wanted.load() > 0; }
    bool isUrgent() const override { return urgent; }
    void step() override
    {
        if (hold) {
            hold = false;
            entered.set_value();
            release.get_future().wait();
        }
        {
            std::lock_guard lock(orderMutex);
            order.push_back(name);
        }
        --wanted;
    }
    std::string name;
    bool urgent;
    std::vector<std::string>& order;
    std::mutex& orderMutex;
    std::atomic<int> wanted {0};
    bool hold = false;
    std::promise<void> entered, release;
};

// With one worker busy, sound that became due goes next, ahead of pictures already waiting.
TEST(DecodingPool, UrgentClientsGoFirst)
{
    DecodingPool pool(1);
    std::vector<std::string> order;
    std::mutex orderMutex;
    OrderedClient pictures("pictures", false, order, orderMutex);
    OrderedClient sound("sound", true, order, orderMutex);
    pool.add(&pictures);
    pool.add(&sound);
    pictures.hold = true;
    pictures.wanted = 3;
    pool.wake();
    pictures.entered.get_future().wait(); // the only worker is inside the first picture step
    sound.wanted = 2;
    pool.wake();
    pictures.release.set_value();
    while (pictures.wanted.load() > 0 || sound.wanted.load() > 0)
        std::this_thread::yield();
    pool.remove(&pictures);
    pool.remove(&sound);
    EXPECT_EQ(order, (std::vector<std::string> {"pictures", "sound", "sound", "pictures", "pictures"}));
}

int threadCount()
{
    return int(QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// Six video tracks and six audio lanes over one file: the shared pool does their decoding, so
// the only threads added are FFmpeg's explicit per-decoder ones (none on small machines).
TEST(DecodingPool, TracksAndLanesStartNoThreadsOfTheirOwn)
{
    auto asset = Asset::make(fx::clipAV());
    ASSERT_TRUE(asset->load());
    const auto vt = asset->tracks(MediaType::video).at(0);
    const auto at = asset->tracks(MediaType::audio).at(0);
    Composition composition;
    constexpr int kTracks = 6;
    for (int i = 0; i < kTracks; ++i) {
        composition.addMutableTrack(MediaType::video)->insertTimeRange(vt.timeRange, vt, MediaTime::zero());
        composition.addMutableTrack(MediaType::audio)->insertTimeRange(at.timeRange, at, MediaTime::zero());
    }
    // The shared pools' workers exist before counting (conversions run in bands on the work pool).
    DecodingPool::shared();
    WorkPool::shared();
    const int before = threadCount();
    {
        std::vector<std::unique_ptr<TrackFrameSource>> sources;
        std::vector<std::unique_ptr<AudioLaneDecoder>> lanes;
        for (const auto* t : composition.tracks(MediaType::video))
            sources.push_back(std::make_unique<TrackFrameSource>(*t, MediaTime(1, 30)));
        for (const auto* t : composition.tracks(MediaType::audio))
            lanes.push_back(std::make_unique<AudioLaneDecoder>(
                *t, TimePitchAlgorithm::spectral, AudioLaneDecoder::Mode::offline));
        for (auto& s : sources) {
            MediaError err;
            ASSERT_TRUE(s->frameAt(MediaTime(1, 2), &err)) << err.message.toStdString();
        }
        std::vector<float> l(1024), r(1024);
        float* ch[2] = {l.data(), r.data()};
        for (auto& lane : lanes)
            EXPECT_TRUE(lane->read(ch, 1024, 0));
        const int perDecoder = DecodingPool::threadsPerDecoder() > 1 ? DecodingPool::threadsPerDecoder() : 0;
        EXPECT_LE(threadCount() - before, kTracks * perDecoder);
    }
    EXPECT_EQ(threadCount(), before);
}

} // namespace

} // namespace tx
