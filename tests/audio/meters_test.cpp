/*
 * Feeds chosen peaks and timings to a local MeterStore and AudioHealth, then checks what each read
 * returns. Peaks go in by slot number and levels come out by track id, so a track needs its slot
 * first. Reading changes state: a take lowers a level and a health reading empties its counters,
 * so the order of calls decides the expected values.
 */
#include "audio/audio_health.h"
#include "audio/meter_store.h"

#include <gtest/gtest.h>

namespace tx {
namespace {

TEST(MeterStore, SlotsAreGivenOnceAndRunOut)
{
    auto store = std::make_unique<MeterStore>();
    const QUuid first = QUuid::createUuid();
    EXPECT_EQ(store->slot(first), 1);
    EXPECT_EQ(store->slot(first), 1);
    for (int i = 2; i <= 255; ++i)
        ASSERT_EQ(store->slot(QUuid::createUuid()), i);
    const QUuid late = QUuid::createUuid();
    EXPECT_EQ(store->slot(late), 0);
    store->report(0, 0.9f);
    EXPECT_EQ(store->take(late), 0);
    EXPECT_EQ(store->takeMaster(), 0); // slot 0 moves neither meter
    EXPECT_EQ(store->takeLogPeak(), 0.9f);
    EXPECT_EQ(store->takeLogPeak(), 0);
}

TEST(MeterStore, ReadsDecayAndNewPeaksRaiseAtOnce)
{
    auto store = std::make_unique<MeterStore>();
    const QUuid track = QUuid::createUuid();
    const int s = store->slot(track);
    store->report(s, 1.0f);
    EXPECT_EQ(store->take(track), 1.0f);
    EXPECT_FLOAT_EQ(store->take(track), 0.82f);
    // Each take returns the level and then multiplies it by 0.82, so after two takes it stands at
    // 0.6724 and 0.5 cannot raise it.
    store->report(s, 0.5f); // below the decayed level: kept
    EXPECT_FLOAT_EQ(store->take(track), 0.82f * 0.82f);
    store->report(s, 0.9f);
    EXPECT_EQ(store->take(track), 0.9f);
    // Takes of the track leave the master alone, which still holds the first peak.
    EXPECT_EQ(store->takeMaster(), 1.0f);
    EXPECT_EQ(store->take(QUuid::createUuid()), 0);
}

TEST(AudioHealth, ReadingsCountLateBuffersAndReset)
{
    AudioHealth h;
    const std::int64_t budget = std::int64_t(512.0 / 48000 * 1e9); // 10,666,666 ns
    EXPECT_EQ(budget, 10666666);
    h.served(512, 6'000'000, budget);
    // 12 ms exceeds the budget and counts as late and as very late; the 6 ms above counts as late
    // only.
    h.served(512, 12'000'000, budget);
    h.served(512, 1'000'000, 0); // no budget: never late
    h.starved();
    h.tapOpened();
    const auto r = h.takeReading();
    EXPECT_EQ(r.callbacks, 3);
    EXPECT_EQ(r.late, 2);
    EXPECT_EQ(r.veryLate, 1);
    EXPECT_EQ(r.starved, 1);
    EXPECT_EQ(r.frames, 1536);
    EXPECT_DOUBLE_EQ(r.worstMS, 12);
    EXPECT_NEAR(r.averageMS, 19.0 / 3, 1e-9);

    const auto empty = h.takeReading();
    EXPECT_EQ(empty.callbacks, 0);
    EXPECT_EQ(empty.averageMS, 0);
    EXPECT_EQ(h.liveTaps(), 1);
    h.tapClosed();
    h.tapClosed();
    EXPECT_EQ(h.liveTaps(), 0);
}

TEST(MachClock, MeasuresForward)
{
    const auto start = MachClock::now();
    EXPECT_GE(MachClock::nanos(start), 0);
}

} // namespace
} // namespace tx
