#include "browser/music_scan.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <dirent.h>

namespace tx {

const QStringList& MusicScan::audioExtensions()
{
    static const QStringList list {QStringLiteral("mp3"), QStringLiteral("wav"), QStringLiteral("m4a"),
        QStringLiteral("aif"), QStringLiteral("aiff"), QStringLiteral("aifc"), QStringLiteral("caf"),
        QStringLiteral("flac"), QStringLiteral("aac"), QStringLiteral("qvr")};
    return list;
}

// Linux has no bundles, so these are recognised by name: application, plug-in and package folders
// that hold their own sounds (samples, previews) rather than the user's songs.
const QStringList& MusicScan::packageExtensions()
{
    static const QStringList list {QStringLiteral("app"), QStringLiteral("bundle"),
        QStringLiteral("component"), QStringLiteral("framework"), QStringLiteral("kext"),
        QStringLiteral("lv2"), QStringLiteral("pkg"), QStringLiteral("plugin"), QStringLiteral("vst"),
        QStringLiteral("vst3"), QStringLiteral("xpc")};
    return list;
}

namespace {

// The canonical forms of the folders that exist, which a link's target must lie in.
QStringList canonicalRoots(const QStringList& folders)
{
    QStringList roots;
    for (const QString& folder : folders) {
        const QString canonical = folder.isEmpty() ? QString() : QFileInfo(folder).canonicalFilePath();
        if (!canonical.isEmpty())
            roots.append(canonical);
    }
    return roots;
}

// Song files of `dir` whose names are not valid UTF-8: the directory iterator passes over them in
// silence, so the raw entries are read and every name that does not survive decoding is given as
// shown (with replacement characters).
QStringList unrepresentable(const QString& dir, const QStringList& audio)
{
    QStringList out;
    DIR* d = ::opendir(QFile::encodeName(dir).constData());
    if (!d)
        return out;
    while (const dirent* entry = ::readdir(d)) {
        const QByteArray raw(entry->d_name);
        if (raw.startsWith('.'))
            continue;
        const QString shown = QFile::decodeName(raw);
        if (QFile::encodeName(shown) != raw && audio.contains(QFileInfo(shown).suffix().toLower()))
            out.append(dir + QLatin1Char('/') + shown);
    }
    ::closedir(d);
    out.sort();
    return out;
}

} // namespace

MusicScan::Result MusicScan::scan(const QStringList& folders)
{
    Result result;
    const QStringList& audio = audioExtensions();
    const QStringList& packages = packageExtensions();
    const QStringList roots = canonicalRoots(folders);
    const auto insideLibrary = [&roots](const QFileInfo& link) {
        const QString target = link.canonicalFilePath();
        return !target.isEmpty() && std::any_of(roots.cbegin(), roots.cend(), [&target](const QString& r) {
            return isUnder(target, r);
        });
    };
    for (const QString& folder : folders) {
        const QFileInfo rootInfo(folder);
        if (folder.isEmpty() || !rootInfo.isDir()) {
            result.missing.append(folder);
            continue;
        }
        const QString root = QDir::cleanPath(rootInfo.absoluteFilePath());
        const QString prefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
        const QString library = QFileInfo(root).fileName();

        // Depth first with an explicit stack: only real folders are pushed, so the walk ends.
        QStringList pending {root};
        while (!pending.isEmpty()) {
            const QString dir = pending.takeLast();
            // Without QDir::Hidden the iterator leaves out names starting with a dot.
            QDirIterator it(dir, QDir::AllEntries | QDir::NoDotAndDotDot);
            result.unnamed += unrepresentable(dir, audio);
            QStringList subfolders;
            while (it.hasNext()) {
                const QFileInfo info = it.nextFileInfo();
                const QString ext = info.suffix().toLower();
                if (audio.contains(ext) && info.isFile()) {
                    // A link is a song only when it leads to a file inside the music folders.
                    if (info.isSymLink() && !insideLibrary(info))
                        continue;
                    MusicSong song;
                    song.path = info.filePath();
                    const QString relative
                        = song.path.startsWith(prefix) ? song.path.mid(prefix.size()) : info.fileName();
                    const qsizetype slash = relative.lastIndexOf(QLatin1Char('/'));
                    song.folder = slash < 0 ? QString() : relative.left(slash);
                    song.title = info.completeBaseName();
                    song.library = library;
                    song.bytes = std::max<qint64>(0, info.size());
                    song.ext = ext;
                    result.songs.append(std::move(song));
                } else if (info.isDir() && !info.isSymLink() && !packages.contains(ext)) {
                    subfolders.append(info.filePath());
                }
            }
            // Visited in name order so that the discovery order (the tie-break of equal titles)
            // does not depend on the file system.
            std::sort(subfolders.begin(), subfolders.end(), std::greater<QString>());
            pending.append(subfolders);
        }
    }
    std::stable_sort(result.songs.begin(), result.songs.end(),
        [](const MusicSong& a, const MusicSong& b) { return naturalLess(a.title, b.title); });
    return result;
}

bool MusicScan::naturalLess(const QString& a, const QString& b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    const qsizetype na = a.size();
    const qsizetype nb = b.size();
    while (i < na && j < nb) {
        const QChar ca = a[i];
        const QChar cb = b[j];
        if (ca.isDigit() && cb.isDigit()) {
            qsizetype ea = i;
            while (ea < na && a[ea].isDigit())
                ++ea;
            qsizetype eb = j;
            while (eb < nb && b[eb].isDigit())
                ++eb;
            // Compare the runs as numbers of any length: leading zeros off, then length, then digits.
            qsizetype sa = i;
            while (sa + 1 < ea && a[sa] == QLatin1Char('0'))
                ++sa;
            qsizetype sb = j;
            while (sb + 1 < eb && b[sb] == QLatin1Char('0'))
                ++sb;
            if (ea - sa != eb - sb)
                return ea - sa < eb - sb;
            const int cmp = QStringView(a).sliced(sa, ea - sa).compare(QStringView(b).sliced(sb, eb - sb));
            if (cmp != 0)
                return cmp < 0;
            i = ea;
            j = eb;
            continue;
        }
        const char16_t fa = ca.toCaseFolded().unicode();
        const char16_t fb = cb.toCaseFolded().unicode();
        if (fa != fb)
            return fa < fb;
        ++i;
        ++j;
    }
    return na - i < nb - j;
}

QList<MusicSong> MusicScan::search(const QList<MusicSong>& songs, const QString& query, int limit)
{
    QList<MusicSong> out;
    const QStringList terms = query.toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (terms.isEmpty())
        return songs.mid(0, std::min<qsizetype>(songs.size(), std::max(0, limit)));
    // A term holds no space, so it occurs in "title folder" exactly when it occurs in one of the
    // two; testing them apart saves building that text for every song on every keystroke.
    for (const MusicSong& song : songs) {
        if (out.size() >= limit)
            break;
        const bool all = std::all_of(terms.cbegin(), terms.cend(), [&song](const QString& term) {
            return song.title.contains(term, Qt::CaseInsensitive)
                || song.folder.contains(term, Qt::CaseInsensitive);
        });
        if (all)
            out.append(song);
    }
    return out;
}

bool MusicScan::isUnder(const QString& path, const QString& folder)
{
    if (folder.isEmpty())
        return false;
    if (folder.endsWith(QLatin1Char('/')))
        return path.startsWith(folder);
    return path == folder || (path.startsWith(folder) && path.at(folder.size()) == QLatin1Char('/'));
}

} // namespace tx
