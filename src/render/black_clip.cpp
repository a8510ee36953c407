/*
 * Supplies the black movie for a frame size from the in-memory map, else from the file on disk,
 * else by encoding a new one. The cache lock is held for the map lookup and the insert but not
 * while a movie is opened or written, so two threads may make the same movie at once; the later
 * insert then replaces the earlier entry.
 */
#include "render/black_clip.h"

#include "platform/media/asset.h"
#include "platform/media/asset_writer.h"
#include "platform/media/pixel_buffer.h"
#include "render/builder.h"
#include "render/partial_file.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <map>
#include <mutex>
#include <optional>

namespace tx {

namespace {

// Serves as both the frame count of one second and the time scale of the frame times.
constexpr int kFrames = 30;

struct Entry {
    BlackClip::Movie movie;
    // Size and modification time of the file when it was cached; a difference from the file on
    // disk makes the entry stale.
    qint64 bytes = 0;
    QDateTime modified;
};

// Guarded by Builder::cacheLock().
std::map<QString, Entry>& cached()
{
    // Keyed by the full file path, so the same frame size in two folders has two entries.
    static std::map<QString, Entry> map;
    return map;
}

// A movie is usable when it opens and its first video track covers at least its first second.
std::shared_ptr<Asset> openChecked(const QString& path)
{
    // Opened afresh, not through Builder::asset(), which keeps one asset per path for the whole
    // process and would return the old one after the file is rewritten.
    auto asset = Asset::make(path);
    if (!asset->load())
        return nullptr;
    const auto tracks = asset->tracks(MediaType::video);
    // The start must be exactly zero because the build inserts the range from 0 to 1 s of this
    // track.
    if (tracks.empty() || tracks.front().timeRange.start != MediaTime::zero()
        || tracks.front().timeRange.end() < MediaTime(1, 1))
        return nullptr;
    return asset;
}

// Needs a non-null error, which it sets on each failure, preferring the writer's own message to
// the general one.
bool write(const QString& path, QSize size, QString* error)
{
    AssetWriter writer(path, AssetWriter::FileType::quickTimeMovie);
    if (!writer.addVideoInput(size) || !writer.startWriting()) {
        *error = writer.error() ? writer.error()->message
                                : QStringLiteral("The black base movie cannot be written.");
        writer.cancelWriting();
        return false;
    }
    writer.startSession(MediaTime::zero());
    PixelBuffer black(size.width(), size.height());
    black.fill(0);
    // One frame more than the 30 of the first second, so the second is covered whole whatever
    // duration the container gives the last frame.
    for (int k = 0; k <= kFrames; ++k) {
        // Frame k is stamped k/30 s, so the last one starts at exactly 1 s. An input that is not
        // ready ends the attempt; the loop does not wait for it.
        if (!writer.isReadyForMoreMediaData() || !writer.appendPixelBuffer(black, MediaTime(k, kFrames))) {
            *error = writer.error() ? writer.error()->message
                                    : QStringLiteral("The black base movie cannot be written.");
            writer.cancelWriting();
            return false;
        }
    }
    writer.markAsFinished();
    if (!writer.finishWriting() || writer.status() != AssetWriter::Status::completed) {
        *error = writer.error() ? writer.error()->message
                                : QStringLiteral("The black base movie cannot be written.");
        return false;
    }
    return true;
}

} // namespace

QSize BlackClip::movieSize(QSize frame)
{
    // Odd values go up by one and nothing falls below 2: 1081 gives 1082, 1080 stays, 0 gives 2.
    const auto even = [](int v) { return std::max(2, v + (v & 1)); };
    return {even(frame.width()), even(frame.height())};
}

QString BlackClip::key(QSize frame)
{
    // Built from the rounded size, so 1919x1079 and 1920x1080 share one movie.
    const QSize s = movieSize(frame);
    return QString::number(s.width()) + QLatin1Char('x') + QString::number(s.height());
}

std::optional<BlackClip::Movie> BlackClip::movie(QSize frame, const QString& folder, QString* error)
{
    QString ignored;
    if (!error)
        error = &ignored;
    const QString k = key(frame);
    const QString path = QDir(folder).filePath(QStringLiteral("black-") + k + QStringLiteral(".mov"));

    {
        std::lock_guard guard(Builder::cacheLock());
        const auto it = cached().find(path);
        const QFileInfo info(path);
        if (it != cached().end() && info.isFile() && info.size() == it->second.bytes
            && info.lastModified() == it->second.modified)
            return it->second.movie;
    }

    QDir().mkpath(folder);
    std::shared_ptr<Asset> asset = QFileInfo(path).isFile() ? openChecked(path) : nullptr;
    if (!asset) {
        // Written under a name of its own, so two builds never write one file, then moved over
        // the real name in one step; the partial file goes with `part` when that fails.
        QString why;
        const std::unique_ptr<PartialFile> part = PartialFile::claim(path, &why);
        // Failures in write() go straight to the caller's error, while claim and commit report
        // through `why`.
        if (part && !write(part->path(), movieSize(frame), error))
            return std::nullopt;
        if (!part || !part->commit(path, &why)) {
            *error = QStringLiteral("The black base movie cannot be saved in %1: %2").arg(folder, why);
            return std::nullopt;
        }
        // A new file must pass the same check as a found one before it is cached.
        asset = openChecked(path);
        if (!asset) {
            *error = QStringLiteral("The black base movie %1 cannot be read back.").arg(path);
            return std::nullopt;
        }
    }

    // Read after any commit, so the entry describes the file now under the real name.
    const QFileInfo info(path);
    Movie movie {path, asset};
    std::lock_guard guard(Builder::cacheLock());
    // Replaces a stale entry; callers holding the earlier movie keep its asset alive through their
    // shared pointer.
    cached()[path] = Entry {movie, info.size(), info.lastModified()};
    return movie;
}

} // namespace tx
