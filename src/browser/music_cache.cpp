#include "browser/music_cache.h"

#include "browser/music_scan.h"
#include "model/atomic_file.h"
#include "model/json_codec.h"
#include "platform/sys/file_names.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <vector>

namespace tx {

namespace {

// What each copy was made from, so a changed song is copied again: name -> [bytes, mtime ms].
const QString kStampFile = QStringLiteral(".sources.json");

struct SourceStamp {
    std::int64_t bytes = -1;
    std::int64_t mtimeMs = 0;

    explicit SourceStamp(const QFileInfo& source)
        : bytes(source.size())
        , mtimeMs(source.lastModified().toMSecsSinceEpoch())
    {
    }
    SourceStamp() = default;
    bool operator==(const SourceStamp&) const = default;
};

// A stamp as a list of two whole numbers.
struct StampList {
    static void read(const JsonValue& j, SourceStamp& out)
    {
        if (!j.is_array() || j.size() != 2)
            throw JsonError(QStringLiteral("expected two whole numbers"));
        jsonfields::IntegerToken::read(j[0], out.bytes);
        jsonfields::IntegerToken::read(j[1], out.mtimeMs);
    }
    static JsonValue write(const SourceStamp& stamp)
    {
        return JsonValue::array({stamp.bytes, stamp.mtimeMs});
    }
};

// The record of the copies: an object kept as read, entries of any shape included.
JsonValue readRecord(const QString& folder)
{
    const auto bytes = AtomicFile::read(folder + QLatin1Char('/') + kStampFile);
    if (bytes)
        try {
            JsonValue j = parseJson(*bytes);
            if (j.is_object())
                return j;
        } catch (const JsonError&) {
        }
    return JsonValue::object();
}

std::optional<SourceStamp> recorded(const QString& folder, const QString& name)
{
    const JsonValue record = readRecord(folder);
    const auto entry = record.find(name.toStdString());
    if (entry == record.end())
        return std::nullopt;
    try {
        SourceStamp stamp;
        StampList::read(*entry, stamp);
        return stamp;
    } catch (const JsonError&) {
        return std::nullopt;
    }
}

void record(const QString& folder, const QString& name, const SourceStamp& stamp)
{
    JsonValue record = readRecord(folder);
    // Entries of copies that trim() removed are dropped here, so the file stays as small as the cache.
    for (auto it = record.begin(); it != record.end();) {
        if (!QFileInfo::exists(folder + QLatin1Char('/') + QString::fromStdString(it.key())))
            it = record.erase(it);
        else
            ++it;
    }
    record[name.toStdString()] = StampList::write(stamp);
    AtomicFile::write(folder + QLatin1Char('/') + kStampFile, QByteArray::fromStdString(record.dump()));
}

} // namespace

MusicCache::MusicCache(QString folder, std::int64_t limitBytes)
    : folder_(std::move(folder))
    , limit_(limitBytes)
{
}

QString MusicCache::key(const QString& path)
{
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char byte : path.toUtf8()) {
        hash ^= std::uint8_t(byte);
        hash *= 0x100000001b3ULL;
    }
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    QString out;
    do {
        out.prepend(QLatin1Char(digits[hash % 36]));
        hash /= 36;
    } while (hash != 0);
    return out;
}

QString MusicCache::fileName(const MusicSong& song)
{
    // The title comes from the index file: made a plain name, so a copy never lands outside the
    // cache folder (a title of "../x") or hidden, whatever the file says.
    return FileNames::safe(song.title, QStringLiteral("Song")) + QStringLiteral(" [") + key(song.path)
        + QStringLiteral("].mp3");
}

QString MusicCache::pathFor(const MusicSong& song) const
{
    return folder_ + QLatin1Char('/') + fileName(song);
}

std::optional<QString> MusicCache::ready(const MusicSong& song)
{
    std::lock_guard lock(mutex_);
    return readyLocked(song);
}

std::optional<QString> MusicCache::make(const MusicSong& song)
{
    std::lock_guard lock(mutex_);
    if (auto found = readyLocked(song))
        return found;
    const QFileInfo source(song.path);
    if (!source.isFile())
        return std::nullopt;
    QDir().mkpath(folder_);
    const QString target = pathFor(song);
    // The copy goes to a temporary name first, so a half-written copy is never taken for a whole one.
    const QString partial = target + QStringLiteral(".part");
    QFile::remove(partial);
    if (!QFile::copy(song.path, partial))
        return std::nullopt;
    QFile::remove(target);
    if (!QFile::rename(partial, target)) {
        QFile::remove(partial);
        return std::nullopt;
    }
    record(folder_, fileName(song), SourceStamp(source));
    touch(target);
    trim(target);
    return target;
}

std::optional<QString> MusicCache::readyLocked(const MusicSong& song)
{
    const QString target = pathFor(song);
    if (!QFileInfo(target).isFile())
        return std::nullopt;
    const QFileInfo source(song.path);
    if (source.isFile()) {
        if (recorded(folder_, fileName(song)) != SourceStamp(source))
            return std::nullopt;
    }
    touch(target);
    return target;
}

// The copy's modification time is its last use: the order in which trim() removes copies.
void MusicCache::touch(const QString& path)
{
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        file.setFileTime(QDateTime::currentDateTimeUtc(), QFileDevice::FileModificationTime);
}

void MusicCache::trim(const QString& keep)
{
    struct Copy {
        QString path;
        std::int64_t bytes;
        QDateTime used;
    };
    std::vector<Copy> copies;
    std::int64_t total = 0;
    const QFileInfoList entries = QDir(folder_).entryInfoList({QStringLiteral("*.mp3")}, QDir::Files);
    for (const QFileInfo& info : entries) {
        copies.push_back({info.filePath(), info.size(), info.lastModified()});
        total += info.size();
    }
    if (total <= limit_)
        return;
    std::sort(copies.begin(), copies.end(), [](const Copy& a, const Copy& b) { return a.used < b.used; });
    for (const Copy& copy : copies) {
        if (total <= limit_)
            break;
        if (copy.path == keep)
            continue;
        if (QFile::remove(copy.path))
            total -= copy.bytes;
    }
}

} // namespace tx
