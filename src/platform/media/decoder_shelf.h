// Decoders that sequential readers (an export's tracks) have moved on from, each left positioned
// where its last clip stopped, so that a later clip of the same media continues decoding from there
// instead of seeking back to a key frame and decoding the pre-roll again, whatever clips of other
// media came between and on whichever of the export's tracks it lies. One shelf per process.
//
// Bounded by count and by an estimate of the memory the decoders hold (their reference pictures
// and frame threads; a decoder lets go of its converted frames, and of the idle pictures of its
// size, when parked): parking past either bound closes the decoders parked longest ago. The bound
// in bytes holds a 4K decoder beside a few HD ones, so that an edit returning to several sources
// in turn keeps the same memory however long it is. Emptied when the last sequential reader
// leaves. Also keeps the books the readers plan with: which media each still reads later, and
// whose decoders they hold now. As the readers pass clips, the memory freed since (the
// decoders, pictures and frames of the clips passed, and whatever else the export let go of) goes
// back to the system, so that it does not pile up in the free lists of the many threads an export
// runs through, one clip after another. Thread-safe; decoders are closed outside the lock.
#pragma once

#include <QString>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <vector>

namespace tx {

class VideoStreamDecoder;

class DecoderShelf {
public:
    struct Key {
        QString path;
        std::int32_t trackID = 0;
        bool operator==(const Key&) const = default;
    };
    struct Limits {
        int decoders = 8;
        std::size_t bytes = std::size_t(192) << 20;
    };

    // A decoder at most this far before an in-point decodes through to it rather than seek (as far
    // as VideoStreamDecoder itself decodes forward).
    static constexpr double kReuseSeconds = 2.0;
    // Clips passed within this long of the last giving back wait for the next: an edit of many
    // short clips does not walk the allocator's lists every few frames.
    static constexpr std::chrono::milliseconds kGiveBackGap {1000};

    DecoderShelf() = default;
    explicit DecoderShelf(Limits limits);
    ~DecoderShelf();
    DecoderShelf(const DecoderShelf&) = delete;
    DecoderShelf& operator=(const DecoderShelf&) = delete;

    // The process's shelf, never destroyed (readers may leave during static teardown).
    static DecoderShelf& shared();

    // A sequential reader starts and ends; leave() is true for the last one, and then closes every
    // parked decoder.
    void join();
    bool leave();

    // Sequential readers with a clip of `key` still to read (a reader stops counting once it has
    // moved past its last one).
    void interested(const Key& key, int delta);
    int interestCount(const Key& key) const;
    // Source seconds [from, to) of a clip of `key` that a sequential reader still has to read
    // (delta 1), or has passed (delta -1): then parked decoders of `key` that no clip still to be
    // read can use close, and what the clips passed freed goes back to the system (malloc_trim, at
    // most once every kGiveBackGap).
    void wanted(const Key& key, double from, double to, int delta);
    // Whether a clip still to be read starts at or at most kReuseSeconds after `position`: a decoder
    // standing there serves it by decoding forward. One standing anywhere else would only hold
    // memory until the end of the export.
    bool wantedWithinReach(const Key& key, double position) const;
    // Decoders of `key` that sequential readers hold now (not parked).
    void held(const Key& key, int delta);
    int heldCount(const Key& key) const;

    // Leaves `decoder`, whose last frame starts at source second `position`. Closed at once when
    // no reader is left; the least recently parked go when the shelf is past its limits.
    void park(const Key& key, std::unique_ptr<VideoStreamDecoder> decoder, double position);
    // Whether a parked decoder of `key` reaches `inPoint` by decoding forward.
    bool has(const Key& key, double inPoint) const;
    // That decoder (the one nearest before `inPoint`), off the shelf; its position in *position.
    std::unique_ptr<VideoStreamDecoder> take(const Key& key, double inPoint, double* position);
    // What a reader about to read a clip does about the shelf's decoder for it: take it (when one
    // is parked), wait (another reader's clip comes first, or still has to leave one), or give up
    // and open a decoder of its own.
    enum class Turn { take, wait, giveUp };
    // take() in turn: asks `turn(parked)` once (parked: a suitable decoder is on the shelf). Null
    // with *wait set when the reader is to ask again once generation() has moved on; a reader never
    // blocks here, so that readers waiting on each other never hold the decoding pool's threads.
    std::unique_ptr<VideoStreamDecoder> takeInTurn(const Key& key, double inPoint, double* position,
        const std::function<Turn(bool parked)>& turn, bool* wait);
    // Raised whenever what a waiting reader's turn depends on may have changed: a decoder parked
    // or taken, a reader gone, or a reader moved on (touch()). Any thread, without a lock.
    std::uint64_t generation() const { return generation_.load(std::memory_order_acquire); }
    void touch() { generation_.fetch_add(1, std::memory_order_acq_rel); }
    // Readers waiting for their turn now (so that others wake the decoding pool for them only then).
    void awaiting(int delta) { awaiting_.fetch_add(delta, std::memory_order_acq_rel); }
    bool anyAwaiting() const { return awaiting_.load(std::memory_order_acquire) > 0; }

    int parkedCount() const;
    std::size_t parkedBytes() const;
    const Limits& limits() const { return limits_; }

private:
    struct Parked {
        Key key;
        std::unique_ptr<VideoStreamDecoder> decoder;
        double position; // source seconds of the frame it last produced
        std::size_t bytes;
    };
    using Counts = std::vector<std::pair<Key, int>>;

    // Under the lock: the parked decoder of `key` nearest before `inPoint` that reaches it.
    std::list<Parked>::iterator find(const Key& key, double inPoint);
    std::list<Parked>::const_iterator find(const Key& key, double inPoint) const;
    // Under the lock: wantedWithinReach.
    bool withinReach(const Key& key, double position) const;
    // A clip was passed: the allocator gives the memory freed since back to the system, unless it
    // did less than kGiveBackGap ago. Outside the lock.
    void giveBackPassed();
    static void add(Counts& counts, const Key& key, int delta);
    static int count(const Counts& counts, const Key& key);

    Limits limits_;
    mutable std::mutex mutex_;
    std::atomic<std::uint64_t> generation_ {0};
    std::atomic<int> awaiting_ {0};
    std::atomic<std::int64_t> lastGivenBack_ {0}; // steady clock ticks
    int users_ = 0;
    std::list<Parked> parked_; // oldest first
    std::size_t bytes_ = 0;
    Counts held_;
    Counts interest_;
    struct Stretch {
        Key key;
        double from, to;
        int count;
    };
    std::vector<Stretch> wanted_;
};

} // namespace tx
