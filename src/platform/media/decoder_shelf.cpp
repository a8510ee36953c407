/*
 * Passes open decoders from a clip that has been read to a later clip of the same media. Readers
 * join, announce the stretches they will read, park and take decoders as they move along, and
 * leave at the end. One mutex guards the parked list, its byte total and the books on media, while
 * the generation, the number of waiting readers and the time of the last memory return are atomics
 * used without it. Parking, taking, leaving and closing passed decoders raise the generation,
 * which tells a waiting reader to ask again.
 */
#include "platform/media/decoder_shelf.h"

#include "platform/media/video_stream_decoder.h"

#include <algorithm>
#include <chrono>
#include <malloc.h>

namespace tx {

DecoderShelf::DecoderShelf(Limits limits)
    : limits_(limits)
{
}

DecoderShelf::~DecoderShelf() = default;

DecoderShelf& DecoderShelf::shared()
{
    static DecoderShelf* shelf = new DecoderShelf();
    return *shelf;
}

void DecoderShelf::join()
{
    std::lock_guard lock(mutex_);
    ++users_;
}

bool DecoderShelf::leave()
{
    // Locals are destroyed in reverse order: declared before the lock, this list is destroyed
    // after the mutex is released.
    std::list<Parked> closing; // closed outside the lock
    std::lock_guard lock(mutex_);
    generation_.fetch_add(1, std::memory_order_acq_rel); // no reader waits for this one any more
    if (--users_ > 0)
        return false;
    users_ = 0;
    closing.swap(parked_);
    bytes_ = 0;
    return true;
}

void DecoderShelf::add(Counts& counts, const Key& key, int delta)
{
    auto it = std::find_if(counts.begin(), counts.end(), [&](const auto& c) { return c.first == key; });
    if (it == counts.end())
        it = counts.insert(counts.end(), {key, 0});
    // A key whose count falls to zero or below loses its entry, so the list holds positive counts
    // only and a missing key reads as 0.
    it->second += delta;
    if (it->second <= 0)
        counts.erase(it);
}

int DecoderShelf::count(const Counts& counts, const Key& key)
{
    for (const auto& [k, n] : counts)
        if (k == key)
            return n;
    return 0;
}

void DecoderShelf::interested(const Key& key, int delta)
{
    std::lock_guard lock(mutex_);
    add(interest_, key, delta);
}

int DecoderShelf::interestCount(const Key& key) const
{
    std::lock_guard lock(mutex_);
    return count(interest_, key);
}

void DecoderShelf::wanted(const Key& key, double from, double to, int delta)
{
    {
        std::list<Parked> closing; // closed outside the lock
        std::lock_guard lock(mutex_);
        // Stretches match on the exact doubles, so a reader must pass the same from and to when it
        // takes a stretch back as when it announced it.
        auto it = std::find_if(wanted_.begin(), wanted_.end(),
            [&](const Stretch& w) { return w.key == key && w.from == from && w.to == to; });
        if (it == wanted_.end())
            it = wanted_.insert(wanted_.end(), {key, from, to, 0});
        it->count += delta;
        if (it->count > 0)
            return;
        // Erased before the parked decoders are checked, or the stretch just passed would still
        // keep them on the shelf.
        wanted_.erase(it);
        // A clip passed: the decoders of its media that no clip ahead can use any more go.
        for (auto p = parked_.begin(); p != parked_.end();) {
            // Fetched before the splice, which moves p into the other list, where its successor is
            // no longer the next parked decoder.
            const auto next = std::next(p);
            if (p->key == key && !withinReach(key, p->position)) {
                bytes_ -= p->bytes;
                closing.splice(closing.end(), parked_, p);
            }
            p = next;
        }
        if (!closing.empty())
            generation_.fetch_add(1, std::memory_order_acq_rel);
    }
    // Comes after the block, when the lock is released and the closed decoders are destroyed, so
    // that their memory can go back too.
    if (delta < 0)
        giveBackPassed();
}

void DecoderShelf::giveBackPassed()
{
    using Clock = std::chrono::steady_clock;
    const std::int64_t now = Clock::now().time_since_epoch().count();
    std::int64_t last = lastGivenBack_.load(std::memory_order_relaxed);
    const std::int64_t gap = std::chrono::duration_cast<Clock::duration>(kGiveBackGap).count();
    // When several threads get here together, the exchange succeeds for one of them and the others
    // return, so a single thread trims.
    if (now - last < gap || !lastGivenBack_.compare_exchange_strong(last, now, std::memory_order_relaxed))
        return;
    malloc_trim(0);
}

bool DecoderShelf::withinReach(const Key& key, double position) const
{
    return std::any_of(wanted_.begin(), wanted_.end(), [&](const Stretch& w) {
        // For a clip starting at 10 s, a decoder at 8 s or 9.5 s will do; one at 7.5 s is too far
        // back and one at 10.5 s has already passed the start.
        return w.key == key && position <= w.from + kSourceTimeEpsilon && w.from - position <= kReuseSeconds;
    });
}

bool DecoderShelf::wantedWithinReach(const Key& key, double position) const
{
    std::lock_guard lock(mutex_);
    return withinReach(key, position);
}

void DecoderShelf::held(const Key& key, int delta)
{
    std::lock_guard lock(mutex_);
    add(held_, key, delta);
}

int DecoderShelf::heldCount(const Key& key) const
{
    std::lock_guard lock(mutex_);
    return count(held_, key);
}

void DecoderShelf::park(const Key& key, std::unique_ptr<VideoStreamDecoder> decoder, double position)
{
    if (!decoder)
        return;
    std::list<Parked> closing; // closed outside the lock
    // Idle on the shelf, it keeps its decoding state and no converted or idle pictures.
    decoder->releaseConverted();
    // Measured after the release and stored with the entry: the same figure is later subtracted,
    // so bytes_ stays balanced whatever the decoder would report by then.
    const std::size_t bytes = decoder->heldBytes();
    std::lock_guard lock(mutex_);
    if (users_ <= 0 || limits_.decoders <= 0 || bytes > limits_.bytes)
        return; // `decoder` closes on the way out
    parked_.push_back({key, std::move(decoder), position, bytes});
    bytes_ += bytes;
    // The newcomer sits at the back and fits the limits alone, so the loop ends before reaching
    // it. Under a limit of 192 MiB, with 100 and 60 parked, adding 50 makes 210; the 100 goes and
    // 110 remains.
    while (int(parked_.size()) > limits_.decoders || bytes_ > limits_.bytes) {
        bytes_ -= parked_.front().bytes;
        closing.splice(closing.end(), parked_, parked_.begin());
    }
    generation_.fetch_add(1, std::memory_order_acq_rel);
}

std::list<DecoderShelf::Parked>::const_iterator DecoderShelf::find(const Key& key, double inPoint) const
{
    auto best = parked_.end();
    // The latest position wins, as it leaves the least to decode: for an in-point of 10 s, 9.5 s
    // is chosen over 8.5 s. Between equal positions the one parked longest stays chosen.
    for (auto it = parked_.begin(); it != parked_.end(); ++it)
        if (it->key == key && it->position <= inPoint + kSourceTimeEpsilon
            && inPoint - it->position <= kReuseSeconds
            && (best == parked_.end() || it->position > best->position))
            best = it;
    return best;
}

std::list<DecoderShelf::Parked>::iterator DecoderShelf::find(const Key& key, double inPoint)
{
    const auto it = std::as_const(*this).find(key, inPoint);
    // Erasing an empty range removes nothing and returns a mutable iterator to the same place.
    return parked_.erase(it, it); // the same position, without const
}

bool DecoderShelf::has(const Key& key, double inPoint) const
{
    std::lock_guard lock(mutex_);
    return find(key, inPoint) != parked_.end();
}

std::unique_ptr<VideoStreamDecoder> DecoderShelf::take(const Key& key, double inPoint, double* position)
{
    std::lock_guard lock(mutex_);
    const auto it = find(key, inPoint);
    if (it == parked_.end())
        return nullptr;
    if (position)
        *position = it->position;
    bytes_ -= it->bytes;
    // Moved out before the entry is erased, so the caller owns the decoder and erasing does not
    // close it.
    std::unique_ptr<VideoStreamDecoder> decoder = std::move(it->decoder);
    parked_.erase(it);
    generation_.fetch_add(1, std::memory_order_acq_rel);
    return decoder;
}

std::unique_ptr<VideoStreamDecoder> DecoderShelf::takeInTurn(const Key& key, double inPoint, double* position,
    const std::function<Turn(bool parked)>& turn, bool* wait)
{
    *wait = false;
    const Turn t = turn(has(key, inPoint)); // asked outside the lock: it takes locks of its own
    if (t == Turn::giveUp)
        return nullptr;
    // The answer was based on a look at the shelf that may be out of date by now, so take()
    // searches again and can still come back empty.
    if (t == Turn::take)
        if (auto decoder = take(key, inPoint, position))
            return decoder;
    // Waiting, or taken by another reader meanwhile (which raised the generation): ask again.
    *wait = true;
    return nullptr;
}

int DecoderShelf::parkedCount() const
{
    std::lock_guard lock(mutex_);
    return int(parked_.size());
}

std::size_t DecoderShelf::parkedBytes() const
{
    std::lock_guard lock(mutex_);
    return bytes_;
}

} // namespace tx
