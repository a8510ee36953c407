// The file-system side of the music library: the folder scan, the song order and the word search.
// Pure functions of their arguments and the file system, so the scan runs on a worker thread and
// the search on every keystroke. Any thread.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace tx {

struct MusicSong {
    QString path; // absolute, cleaned; the song's identity
    QString title; // file name without its extension
    QString folder; // relative to the library folder; empty directly in it
    QString library; // last component of the library folder
    std::int64_t bytes = 0; // 0 when the size is unavailable
    QString ext; // lower case, no dot

    bool operator==(const MusicSong&) const = default;
};

struct MusicScan {
    struct Result {
        QList<MusicSong> songs;
        QStringList missing; // folder strings that were not directories, unchanged
        // Song files whose names are not valid UTF-8, as shown (with replacement characters):
        // they cannot be opened by name, so they are reported instead of listed.
        QStringList unnamed;
    };

    // Extensions that count as songs, compared with the lower-cased extension.
    static const QStringList& audioExtensions();
    // Folders whose contents belong to one document or plug-in and are not searched for songs.
    static const QStringList& packageExtensions();

    // Walks each folder in order: hidden entries are skipped, symbolic links to folders are not
    // followed (a link back to a parent cannot loop), a link to a song file counts only when its
    // target lies inside one of the folders, and package folders are not entered. The songs come
    // back in title order (naturalLess, stable).
    static Result scan(const QStringList& folders);

    // Title order: case-insensitive, digit runs by numeric value ("track 9" < "Track 10").
    static bool naturalLess(const QString& a, const QString& b);

    // The songs whose title and folder text hold every space-separated word of `query` (case
    // ignored), in library order, at most `limit`.
    static QList<MusicSong> search(const QList<MusicSong>& songs, const QString& query, int limit = 400);

    // Whether `path` is `folder` or lies inside it, comparing whole path components.
    static bool isUnder(const QString& path, const QString& folder);
};

} // namespace tx
