// Decoded still pictures for image clips, keyed by file path, file size and modification time (a
// changed file at the same path decodes again), bounded by bytes with the least recently used
// pictures dropped first. Decoding happens outside the lock, so a large first decode never holds
// up frames that only read the cache. Each picture notes the latest composition time it was drawn
// for, so that a job drawing the timeline forward (an export) lets go of the pictures of clips it
// has passed (forgetDrawnBefore). Render threads, several at once.
#pragma once

#include "platform/image/image.h"

#include <QDateTime>
#include <QString>
#include <cstddef>
#include <list>
#include <mutex>
#include <optional>

class QUrl;

namespace tx {

class StillCache {
public:
    explicit StillCache(std::size_t budgetBytes = std::size_t(768) << 20)
        : budget_(budgetBytes)
    {
    }

    // The picture of the file, upright (its orientation tag applied), occupying (0, 0, w, h); none
    // for a URL that is not a local regular file or a file that does not decode. `at`: the
    // composition seconds it is drawn for.
    std::optional<Image> still(const QUrl& url, double at = 0);
    // Lets go of the pictures last drawn for a time before `t`.
    void forgetDrawnBefore(double t);

    std::size_t cachedBytes() const;
    std::size_t cachedCount() const;

private:
    struct Key {
        QString path;
        qint64 size = 0;
        QDateTime modified;
        bool operator==(const Key&) const = default;
    };
    struct Entry {
        Key key;
        Image image;
        std::size_t bytes = 0;
        double drawnAt = 0; // the latest composition seconds it was drawn for
    };

    mutable std::mutex lock_;
    std::list<Entry> entries_; // most recently used first
    std::size_t bytes_ = 0;
    std::size_t budget_;
};

} // namespace tx
