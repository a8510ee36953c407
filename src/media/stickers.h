// The user's stickers: pictures and short clips kept in "Tavrix Stickers" in the videos folder,
// at hand in every project. Any thread; every failure shows as an empty list or false.
#pragma once

#include <QString>
#include <QStringList>

namespace tx {

struct Stickers {
    // Lower-case file-name extensions of usable sticker files.
    static const QStringList extensions;

    // The folder in the user's videos folder, created when missing.
    static QString folder();
    // Paths of the usable files of the folder (hidden files left out), by name in natural order:
    // letters without regard to case, runs of digits by value.
    static QStringList all();
    static QStringList all(const QString& folder);
    // True when the folder holds a file of the source's name afterwards: copied now, or already
    // there (never overwritten, never renamed).
    static bool add(const QString& source);
    static bool add(const QString& source, const QString& folder);
};

} // namespace tx
