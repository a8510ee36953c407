// Playable copies of "qvr" songs (MP3 data under another extension) in the library's cache
// folder, each named from the song's title and a key of its path. A copy is made once and reused
// while the song's file keeps the size and modification time it had when copied; a song whose
// drive is not connected reuses what is there. Copies beyond the size limit are removed, least
// recently used first. Any thread; calls are serialised by a lock (one copy at a time).
#pragma once

#include <QString>
#include <cstdint>
#include <mutex>
#include <optional>

namespace tx {

struct MusicSong;

class MusicCache {
public:
    static constexpr std::int64_t kDefaultLimit = std::int64_t(2) * 1024 * 1024 * 1024;

    // `folder` is created on the first copy, not before.
    explicit MusicCache(QString folder, std::int64_t limitBytes = kDefaultLimit);

    // 64-bit FNV-1a of the UTF-8 bytes of `path`, in base 36 ("abc" gives "3ij4032qvzk23").
    static QString key(const QString& path);
    // title + " [" + key + "].mp3", the title made a plain file name (FileNames::safe).
    static QString fileName(const MusicSong& song);

    const QString& folder() const { return folder_; }
    QString pathFor(const MusicSong& song) const;

    // The copy if it exists and is current (or the song's file cannot be read to tell); none
    // otherwise. Never copies.
    std::optional<QString> ready(const MusicSong& song);
    // ready(), else a fresh copy of the song's file; none when the file cannot be copied.
    std::optional<QString> make(const MusicSong& song);

private:
    std::optional<QString> readyLocked(const MusicSong& song);
    void touch(const QString& path);
    void trim(const QString& keep);

    QString folder_;
    std::int64_t limit_;
    std::mutex mutex_;
};

} // namespace tx
