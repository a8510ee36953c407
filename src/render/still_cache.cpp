/*
 * Serves decoded pictures from a list kept in order of use, with a running byte total beside it. A
 * lookup takes the lock once to search and, on a miss, again after decoding to store the result
 * and evict from the back. Each change to the list adjusts the total under the same lock.
 */
#include "render/still_cache.h"

#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QUrl>
#include <algorithm>

namespace tx {

std::optional<Image> StillCache::still(const QUrl& url, double at)
{
    if (!url.isLocalFile())
        return std::nullopt;
    const QFileInfo info(url.toLocalFile());
    if (!info.isFile() || !info.isReadable())
        return std::nullopt;
    // The canonical path lets a symlink and its target share one entry.
    const Key key {info.canonicalFilePath(), info.size(), info.lastModified()};
    {
        const std::lock_guard guard(lock_);
        for (auto it = entries_.begin(); it != entries_.end(); ++it)
            if (it->key == key) {
                // Splicing relinks the node without copying it, so `it` stays valid for the lines
                // below.
                entries_.splice(entries_.begin(), entries_, it);
                it->drawnAt = std::max(it->drawnAt, at);
                return it->image;
            }
    }

    QImageReader reader(key.path);
    reader.setAutoTransform(true);
    QImage picture = reader.read();
    if (picture.isNull())
        return std::nullopt;
    picture.convertTo(QImage::Format_ARGB32_Premultiplied);
    // Four bytes a pixel after the conversion: a 4000 × 3000 picture counts as 48,000,000 bytes,
    // so 16 of them fit the default budget.
    const std::size_t bytes = std::size_t(picture.sizeInBytes());
    const Image image = Image::fromQImage(picture);

    const std::lock_guard guard(lock_);
    for (auto it = entries_.begin(); it != entries_.end(); ++it)
        if (it->key.path == key.path) { // another thread's decode, or an older version of the file
            bytes_ -= it->bytes;
            entries_.erase(it);
            break;
        }
    entries_.push_front({key, image, bytes, at});
    bytes_ += bytes;
    // The newest picture always stays, even alone above the budget.
    while (bytes_ > budget_ && entries_.size() > 1) {
        bytes_ -= entries_.back().bytes;
        entries_.pop_back();
    }
    return image;
}

void StillCache::forgetDrawnBefore(double t)
{
    std::list<Entry> passed; // its pictures freed outside the lock
    {
        const std::lock_guard guard(lock_);
        for (auto it = entries_.begin(); it != entries_.end();) {
            // Taken before the splice, after which `it` belongs to `passed` and would no longer
            // lead through entries_.
            const auto next = std::next(it);
            if (it->drawnAt < t) {
                bytes_ -= it->bytes;
                passed.splice(passed.end(), entries_, it);
            }
            it = next;
        }
    }
}

std::size_t StillCache::cachedBytes() const
{
    const std::lock_guard guard(lock_);
    return bytes_;
}

std::size_t StillCache::cachedCount() const
{
    const std::lock_guard guard(lock_);
    return entries_.size();
}

} // namespace tx
