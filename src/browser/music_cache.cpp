#include "browser/music_cache.h"

#include "browser/music_scan.h"
#include "model/atomic_file.h"
#include "platform/sys/file_names.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <nlohmann/json.hpp>
#include <vector>

namespace tx {

namespace {

// What each copy was made from, so a changed song is copied again: name -> [bytes, mtime ms].
const QString kStampFile = QStringLiteral(".sources.json");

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
    record(fileName(song), {source.size(), source.lastModified().toMSecsSinceEpoch()});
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
        const auto stamp = recorded(fileName(song));
        if (!stamp || stamp->bytes != source.size()
            || stamp->mtimeMs != source.lastModified().toMSecsSinceEpoch())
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

std::optional<MusicCache::Stamp> MusicCache::recorded(const QString& name) const
{
    const auto bytes = AtomicFile::read(folder_ + QLatin1Char('/') + kStampFile);
    if (!bytes)
        return std::nullopt;
    const auto json
        = nlohmann::json::parse(bytes->constData(), bytes->constData() + bytes->size(), nullptr, false);
    const std::string k = name.toStdString();
    if (!json.is_object() || !json.contains(k))
        return std::nullopt;
    const auto& entry = json.at(k);
    if (!entry.is_array() || entry.size() != 2 || !entry[0].is_number_integer()
        || !entry[1].is_number_integer())
        return std::nullopt;
    return Stamp {entry[0].get<std::int64_t>(), entry[1].get<std::int64_t>()};
}

void MusicCache::record(const QString& name, const Stamp& stamp)
{
    const QString path = folder_ + QLatin1Char('/') + kStampFile;
    nlohmann::json json = nlohmann::json::object();
    if (const auto bytes = AtomicFile::read(path)) {
        auto old
            = nlohmann::json::parse(bytes->constData(), bytes->constData() + bytes->size(), nullptr, false);
        if (old.is_object())
            json = std::move(old);
    }
    // Entries of copies that trim() removed are dropped here, so the file stays as small as the cache.
    for (auto it = json.begin(); it != json.end();) {
        if (!QFileInfo::exists(folder_ + QLatin1Char('/') + QString::fromStdString(it.key())))
            it = json.erase(it);
        else
            ++it;
    }
    json[name.toStdString()] = {stamp.bytes, stamp.mtimeMs};
    const std::string text = json.dump();
    AtomicFile::write(path, QByteArray(text.data(), qsizetype(text.size())));
}

} // namespace tx
