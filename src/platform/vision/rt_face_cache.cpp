/*
 * Gives the faces of a picture at a time, detecting once for a key of media, rounded extent and
 * time slot and reusing the result. faces() gets the entry for its slot, blends it with a
 * neighbouring slot's entry if one is stored, and only then maps the normalised faces into the
 * picture's pixels. entry() decides under the lock whether a thread reads, waits or detects. The
 * entries and the recency list must change together, because each entry holds its place in that
 * list.
 */
#include "platform/vision/rt_face_cache.h"

#include "platform/image/image_renderer.h"
#include "platform/image/pixel_rect.h"

#include <QHash>

#include <cmath>
#include <limits>

namespace tx {

namespace {

// Keys hold whole numbers; anything past 2^52 (or not finite) has no exact slot.
bool toKeyInt(double v, std::int64_t& out)
{
    const double r = std::round(v); // halves away from zero
    if (!std::isfinite(r) || std::abs(r) > 4.5e15)
        return false;
    out = std::int64_t(r);
    return true;
}

} // namespace

std::size_t RTFaceCache::KeyHash::operator()(const Key& k) const
{
    std::size_t h = qHash(k.media);
    // Multiplying before each mix makes position count, so swapped width and height normally hash
    // differently.
    for (const std::int64_t v : {k.w, k.h, k.x, k.y, k.slot})
        h = h * 1000003u ^ std::hash<std::int64_t> {}(v);
    return h;
}

RTFaceCache& RTFaceCache::shared()
{
    static RTFaceCache cache;
    return cache;
}

// At least one entry, so the result just detected has room.
RTFaceCache::RTFaceCache(std::size_t capacity)
    : capacity_(std::max<std::size_t>(capacity, 1))
{
}

void RTFaceCache::setLandmarker(std::shared_ptr<FaceLandmarker> landmarker)
{
    const std::lock_guard guard(lock_);
    landmarker_ = std::move(landmarker);
}

void RTFaceCache::setWaitBound(std::chrono::milliseconds bound)
{
    const std::lock_guard guard(lock_);
    waitBound_ = bound;
}

std::vector<RTFace> RTFaceCache::faces(const Image& picture, std::optional<QUuid> media, double time)
{
    const ImageRect e = picture.extent();
    if (picture.isNull() || e.isEmpty() || e.isInfinite() || e.width < 32 || e.height < 32
        || !std::isfinite(time))
        return {};
    Key key;
    key.media = media.value_or(QUuid());
    // floor() keeps slots equally long across zero: 0.37 s is in slot 3 and -0.05 s in slot -1.
    if (!toKeyInt(e.width, key.w) || !toKeyInt(e.height, key.h) || !toKeyInt(e.x, key.x)
        || !toKeyInt(e.y, key.y) || !toKeyInt(std::floor(time / bucket), key.slot))
        return {};

    auto [faces, entryTime] = entry(key, picture, time);
    // An entry carries the time of the request that made it, which may lie anywhere in the slot,
    // so the blend runs between real analysis times. With entries at 0.32 and 0.44, a request at
    // 0.38 gets u = 0.06 / 0.12 = 0.5.
    if (time > entryTime) {
        Key next = key;
        ++next.slot;
        // peek() neither starts a detection nor refreshes recency. The time comparison also keeps
        // the divisor above zero.
        if (const std::optional<Entry> n = peek(next); n && n->time > entryTime)
            faces = blend(faces, n->faces, (time - entryTime) / (n->time - entryTime));
    } else if (time < entryTime) {
        // The same towards the earlier slot, with the older faces as the base of the blend.
        Key previous = key;
        --previous.slot;
        if (const std::optional<Entry> p = peek(previous); p && p->time < entryTime)
            faces = blend(p->faces, faces, (time - p->time) / (entryTime - p->time));
    }
    for (RTFace& f : faces)
        f = f.inPixels(e);
    return faces;
}

std::optional<RTFaceCache::Entry> RTFaceCache::peek(const Key& key) const
{
    const std::lock_guard guard(lock_);
    const auto it = entries_.find(key);
    if (it == entries_.end())
        return std::nullopt;
    return it->second.entry;
}

std::pair<std::vector<RTFace>, double> RTFaceCache::entry(const Key& key, const Image& picture, double time)
{
    std::promise<void> done;
    std::shared_ptr<FaceLandmarker> landmarker;
    {
        std::unique_lock guard(lock_);
        if (const auto it = entries_.find(key); it != entries_.end()) {
            // splice() moves the list node without invalidating the stored iterator.
            recency_.splice(recency_.begin(), recency_, it->second.use);
            return {it->second.entry.faces, it->second.entry.time};
        }
        if (const auto it = inflight_.find(key); it != inflight_.end()) {
            // A copy of the future, since the detecting thread erases the map's own while this one
            // waits.
            const std::shared_future<void> signal = it->second;
            const std::chrono::milliseconds bound = waitBound_;
            guard.unlock();
            signal.wait_for(bound);
            guard.lock();
            // Looked up afresh: the wait may have run out, or the entry may have been dropped
            // since.
            if (const auto found = entries_.find(key); found != entries_.end())
                return {found->second.entry.faces, found->second.entry.time};
            // Returning the caller's own time makes faces() skip blending; nothing is stored, so a
            // later request can still get the result.
            return {{}, time};
        }
        // Registered under the same lock as the lookups above, so a second thread asking for this
        // key waits instead of detecting too.
        inflight_.emplace(key, done.get_future().share());
        // Sharing ownership keeps the landmarker alive if setLandmarker() replaces it during the
        // detection.
        landmarker = landmarker_;
    }

    std::vector<RTFace> faces;
    try {
        if (landmarker)
            faces = detect(picture, *landmarker);
    } catch (...) {
        // A detection that fails stores no faces, like one that finds none.
        faces.clear();
    }

    {
        const std::lock_guard guard(lock_);
        // Room is made before the insertion, so the new entry can't be the one evicted.
        while (entries_.size() >= capacity_ && !recency_.empty()) {
            entries_.erase(recency_.back());
            recency_.pop_back();
        }
        recency_.push_front(key);
        entries_[key] = Slot {Entry {time, faces}, recency_.begin()};
        // Removed in the same locked step that stores the entry, leaving no gap in which another
        // thread would find neither and detect again.
        inflight_.erase(key);
    }
    // Signalled after the store, so woken threads find the entry.
    done.set_value();
    return {std::move(faces), time};
}

void RTFaceCache::clear()
{
    const std::lock_guard guard(lock_);
    entries_.clear();
    recency_.clear();
}

void RTFaceCache::forget(const QUuid& media)
{
    const std::lock_guard guard(lock_);
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->first.media == media) {
            // The list node goes first, while the entry that holds its iterator still exists.
            recency_.erase(it->second.use);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

std::size_t RTFaceCache::size() const
{
    const std::lock_guard guard(lock_);
    return entries_.size();
}

// The result has one face for each in a, in that order; a face found only in b doesn't appear.
std::vector<RTFace> RTFaceCache::blend(const std::vector<RTFace>& a, const std::vector<RTFace>& b, double u)
{
    u = std::clamp(std::isfinite(u) ? u : 0.0, 0.0, 1.0);
    std::vector<RTFace> out;
    out.reserve(a.size());
    for (const RTFace& f : a) {
        if (b.empty()) {
            out.push_back(f);
            continue;
        }
        const RTFace* nearest = nullptr;
        double best = std::numeric_limits<double>::infinity();
        for (const RTFace& g : b) {
            const double d = RTGeo::dist(f.center(), g.center());
            if (d < best) {
                best = d;
                nearest = &g;
            }
        }
        // A partner counts as the same face only if the centres are closer than 0.6 of f's width:
        // 0.12 for a face 0.2 wide. Otherwise f stays as it is.
        out.push_back(nearest && best < 0.6 * f.box.width ? f.lerp(*nearest, u) : f);
    }
    return out;
}

std::vector<RTFace> RTFaceCache::detect(const Image& picture, FaceLandmarker& landmarker)
{
    const ImageRect e = picture.extent();
    // A picture of 1920 by 1080 gets scale 0.375 and becomes 720 by 405; smaller ones aren't
    // enlarged by it.
    const double scale = std::min(1.0, 720 / std::max(e.width, e.height));
    const int w = int(std::max(16.0, std::round(e.width * scale)));
    const int h = int(std::max(16.0, std::round(e.height * scale)));
    // The factors come from the rounded sizes rather than from scale, so the picture fills the
    // bitmap even where the 16 pixel floor applies.
    const Image small = picture.transformed(
        AffineTransform::translation(-e.x, -e.y).scaledBy(double(w) / e.width, double(h) / e.height));
    RgbaBitmap bitmap;
    bitmap.width = w;
    bitmap.height = h;
    bitmap.rgba.resize(std::size_t(w) * std::size_t(h) * 4);
    if (!ImageRenderer().render(small, PixelRect {0, 0, w, h}, bitmap.rgba.data(), w * 4))
        return {};
    // BGRA to RGBA in place.
    for (std::size_t i = 0; i < bitmap.rgba.size(); i += 4)
        std::swap(bitmap.rgba[i], bitmap.rgba[i + 2]);
    return detect(bitmap, landmarker);
}

std::vector<RTFace> RTFaceCache::detect(const RgbaBitmap& bitmap, FaceLandmarker& landmarker)
{
    std::vector<RTFace> out;
    const double W = bitmap.width, H = bitmap.height;
    if (!(W > 0 && H > 0))
        return out;
    for (const FaceObservation& o : landmarker.detect(bitmap)) {
        // Written as negated comparisons so that NaN is rejected as well.
        if (!(o.confidence > 0.5) || !(o.box.width > 0.025))
            continue;
        const ImageRect unit {0, 0, 1 / W, 1 / H};
        // Pixels of the bitmap to fractions of it: the same mapping as inPixels with a 1/W by 1/H rect.
        RTFace f = o.landmarks.inPixels(unit);
        // The observation's box is already normalised and replaces the one inPixels() mapped from
        // the unused landmark box.
        f.box = o.box;
        out.push_back(std::move(f));
    }
    return out;
}

} // namespace tx
