// A small record that lets a project file find a media file again: the file's absolute path and
// identity (device, inode, size, modification time) as compact JSON, stored in the media item's
// `bookmark` bytes. Linux has no file references that survive a move, so resolving gives the
// recorded path when a regular file is still there; the relative path and the stored URL cover
// moves. Pure functions; any thread.
#pragma once

#include <QByteArray>
#include <QUrl>
#include <optional>

namespace tx {

struct MediaBookmark {
    // None unless the URL names an existing local regular file.
    static std::optional<QByteArray> make(const QUrl& url);
    // The file URL of the recorded path when a regular file is there; none for anything else
    // (damaged data, other bookmark formats, a missing file, a folder or a device).
    static std::optional<QUrl> resolve(const QByteArray& data);
};

} // namespace tx
