// The faces of every frame the retouch engines draw, found at most once per media, rounded frame
// region and 0.1 s slot. Render threads call faces(); the first to ask for a key runs the
// landmarker, the others wait for it (never longer than the wait bound, 2 s), and frames between
// two analysed slots get their faces blended from both. Entries are bounded in number and the
// least recently used goes first; forget() drops one media's entries (after a relink). One lock
// guards the entries and the in-flight detections; it is never held while detecting or waiting.
#pragma once

#include "platform/image/image.h"
#include "platform/vision/face_landmarker.h"
#include "platform/vision/rt_face.h"

#include <QUuid>

#include <chrono>
#include <cstdint>
#include <future>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

namespace tx {

class RTFaceCache {
public:
    static constexpr double bucket = 0.1; // seconds per slot
    static constexpr std::size_t defaultCapacity = 20000;

    struct Key {
        QUuid media; // the null identifier when the caller has none
        std::int64_t w = 0, h = 0, x = 0, y = 0, slot = 0;
        bool operator==(const Key&) const = default;
    };
    struct Entry {
        double time = 0; // of the request that ran the detection
        std::vector<RTFace> faces; // normalised
    };

    // The process-wide cache the engines use; its landmarker is set where the program is composed.
    static RTFaceCache& shared();

    explicit RTFaceCache(std::size_t capacity = defaultCapacity);

    void setLandmarker(std::shared_ptr<FaceLandmarker> landmarker);
    void setWaitBound(std::chrono::milliseconds bound);

    // The faces of picture in pixels of its extent. Nothing for an infinite or small (< 32 px)
    // extent, an extent beyond the key's integers or a time that is not finite; none of those is
    // stored. Any thread.
    std::vector<RTFace> faces(const Image& picture, std::optional<QUuid> media, double time);

    // Drops every entry, or those of one media; detections under way still store their result.
    void clear();
    void forget(const QUuid& media);
    std::size_t size() const;

    static std::vector<RTFace> blend(const std::vector<RTFace>& a, const std::vector<RTFace>& b, double u);
    // The landmarker's faces for a picture: scaled to at most 720 px on its longer side, rendered
    // to RGBA, filtered (confidence above 0.5, wider than 2.5 % of the picture) and normalised.
    static std::vector<RTFace> detect(const Image& picture, FaceLandmarker& landmarker);
    static std::vector<RTFace> detect(const RgbaBitmap& bitmap, FaceLandmarker& landmarker);

private:
    struct KeyHash {
        std::size_t operator()(const Key& k) const;
    };
    struct Slot {
        Entry entry;
        std::list<Key>::iterator use;
    };

    std::pair<std::vector<RTFace>, double> entry(const Key& key, const Image& picture, double time);
    std::optional<Entry> peek(const Key& key) const;

    const std::size_t capacity_;
    mutable std::mutex lock_;
    std::unordered_map<Key, Slot, KeyHash> entries_;
    std::list<Key> recency_; // most recent first
    std::unordered_map<Key, std::shared_future<void>, KeyHash> inflight_;
    std::shared_ptr<FaceLandmarker> landmarker_;
    std::chrono::milliseconds waitBound_ {2000};
};

} // namespace tx
