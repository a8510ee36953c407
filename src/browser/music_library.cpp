#include "browser/music_library.h"

#include "platform/sys/clock.h"
#include "platform/sys/safe_file.h"
#include "platform/sys/scheduler.h"

#include <QDir>
#include <QStandardPaths>
#include <QThreadPool>
#include <cmath>
#include <nlohmann/json.hpp>

namespace tx {

namespace {

using Json = nlohmann::ordered_json;

// The stored dates count from 2001-01-01 00:00:00 UTC.
constexpr double kReferenceOffset = 978307200.0;

double referenceSeconds(MusicLibrary::WallTime t)
{
    using namespace std::chrono;
    return duration<double>(t.time_since_epoch()).count() - kReferenceOffset;
}

// None for a date no clock can hold (not finite, or beyond some 2,900 years either way), which
// would be undefined in the conversion.
std::optional<MusicLibrary::WallTime> fromReference(double seconds)
{
    using namespace std::chrono;
    if (!std::isfinite(seconds) || std::abs(seconds) > 9.0e10)
        return std::nullopt;
    return MusicLibrary::WallTime(
        duration_cast<system_clock::duration>(duration<double>(seconds + kReferenceOffset)));
}

std::string utf8(const QString& s)
{
    return s.toStdString();
}

QString text(const Json& j)
{
    return QString::fromStdString(j.get<std::string>());
}

// Compact, with a forward slash written as "\/" (the stored form); a slash occurs only inside
// strings in this text, so every one is escaped.
QByteArray dump(const Json& j)
{
    const std::string s = j.dump();
    QByteArray out;
    out.reserve(qsizetype(s.size() + s.size() / 8));
    for (const char c : s) {
        if (c == '/')
            out.append('\\');
        out.append(c);
    }
    return out;
}

std::optional<Json> readJson(const QString& path, std::int64_t limit, SafeFile::Status* status = nullptr)
{
    const SafeFile::Read file = SafeFile::read(path, limit);
    if (status)
        *status = file.status;
    if (!file.ok() || !SafeFile::jsonDepthWithin(file.data, 8))
        return std::nullopt;
    Json j = Json::parse(file.data.constData(), file.data.constData() + file.data.size(), nullptr, false);
    if (j.is_discarded() || !j.is_object())
        return std::nullopt;
    return j;
}

std::optional<QStringList> stringList(const Json& j)
{
    if (!j.is_array())
        return std::nullopt;
    QStringList out;
    for (const Json& item : j) {
        if (!item.is_string())
            return std::nullopt;
        out.append(text(item));
    }
    return out;
}

std::optional<MusicSong> songFrom(const Json& j)
{
    if (!j.is_object())
        return std::nullopt;
    for (const char* key : {"path", "title", "folder", "library", "ext"})
        if (!j.contains(key) || !j.at(key).is_string())
            return std::nullopt;
    if (!j.contains("bytes") || !j.at("bytes").is_number_integer())
        return std::nullopt;
    MusicSong s;
    s.path = text(j.at("path"));
    s.title = text(j.at("title"));
    s.folder = text(j.at("folder"));
    s.library = text(j.at("library"));
    s.bytes = j.at("bytes").get<std::int64_t>();
    s.ext = text(j.at("ext"));
    return s;
}

Json toJson(const QStringList& list)
{
    Json out = Json::array();
    for (const QString& s : list)
        out.push_back(utf8(s));
    return out;
}

} // namespace

QStringList MusicLibrary::defaultFolders()
{
    const QString music = qEnvironmentVariable("XDG_MUSIC_DIR");
    if (!music.isEmpty())
        return {QDir::cleanPath(music)};
    return {QDir::homePath() + QStringLiteral("/Music")};
}

// Any thread: the index's songs and date when it is whole and made for exactly these folders.
std::optional<MusicLibrary::Index> MusicLibrary::readIndex(
    const QString& path, const QStringList& folders, bool* damaged)
{
    if (damaged)
        *damaged = false;
    SafeFile::Status there = SafeFile::Status::missing;
    const auto j = readJson(path, indexLimit, &there);
    // Something readable that is no index (cut short, far too large, of another shape) is the
    // user's file all the same: the caller keeps it aside before writing a new index.
    const auto broken = [&]() -> std::optional<Index> {
        if (damaged)
            *damaged = there == SafeFile::Status::ok || there == SafeFile::Status::tooLarge
                || there == SafeFile::Status::unreadable;
        return std::nullopt;
    };
    if (!j || !j->contains("folders") || !j->contains("songs") || !j->contains("made"))
        return broken();
    const auto stored = stringList(j->at("folders"));
    if (!stored || !j->at("songs").is_array() || !j->at("made").is_number())
        return broken();
    const auto made = fromReference(j->at("made").get<double>());
    if (!made)
        return broken();
    Index index;
    index.made = *made;
    for (const Json& item : j->at("songs")) {
        const auto song = songFrom(item);
        if (!song)
            return broken();
        index.songs.append(*song);
    }
    if (*stored != folders)
        return std::nullopt; // an index of other folders: simply replaced by the next scan
    return index;
}

// Any thread: the index file's text.
QByteArray MusicLibrary::indexText(const QStringList& folders, const QList<Song>& songs, WallTime made)
{
    Json j = Json::object();
    j["folders"] = toJson(folders);
    Json list = Json::array();
    for (const Song& s : songs) {
        Json o = Json::object();
        o["path"] = utf8(s.path);
        o["title"] = utf8(s.title);
        o["folder"] = utf8(s.folder);
        o["library"] = utf8(s.library);
        o["bytes"] = s.bytes;
        o["ext"] = utf8(s.ext);
        list.push_back(std::move(o));
    }
    j["songs"] = std::move(list);
    j["made"] = referenceSeconds(made);
    return dump(j);
}

MusicLibrary::MusicLibrary(Setup setup, QObject* parent)
    : QObject(parent)
    , setup_(std::move(setup))
    , cache_(std::make_shared<MusicCache>(file(cacheFolder), setup_.cacheLimit))
{
    settings_ = Settings {true, setup_.defaultFolders};
    if (const auto j = readJson(file(settingsFile), settingsLimit)) {
        const auto folders = j->contains("folders") ? stringList(j->at("folders")) : std::nullopt;
        if (j->contains("on") && j->at("on").is_boolean() && folders)
            settings_ = Settings {j->at("on").get<bool>(), *folders};
    }
    // The index may hold hundreds of thousands of songs: read off the main thread, which only
    // takes the list in, unless a scan or other folders came first.
    if (SafeFile::inspect(file(indexFile)) == SafeFile::Status::missing)
        return;
    loadingIndex_ = true;
    const QString path = file(indexFile);
    const QStringList folders = settings_.folders;
    Scheduler* scheduler = setup_.scheduler ? setup_.scheduler : &Scheduler::main();
    std::weak_ptr<int> alive = alive_;
    background([this, writes = writes_, path, folders, scheduler, alive] {
        std::shared_ptr<std::optional<Index>> index;
        {
            // Never at the same time as an index write, so what is found damaged is the old file.
            std::lock_guard lock(writes->mutex);
            bool damaged = false;
            index = std::make_shared<std::optional<Index>>(readIndex(path, folders, &damaged));
            if (damaged)
                writes->damaged = true;
        }
        scheduler->post([this, folders, index, alive] {
            if (!alive.lock())
                return;
            loadingIndex_ = false;
            if (!*index || lastScan_ || folders != settings_.folders)
                return;
            songs_ = std::move((*index)->songs);
            lastScan_ = (*index)->made;
            emit changed();
        });
    });
}

void MusicLibrary::background(std::function<void()> job) const
{
    if (setup_.background)
        setup_.background(std::move(job));
    else
        QThreadPool::globalInstance()->start(std::move(job));
}

MusicLibrary::~MusicLibrary()
{
    player_.reset();
}

MusicLibrary::WallTime MusicLibrary::now() const
{
    return (setup_.clock ? *setup_.clock : Clock::system()).wallNow();
}

QString MusicLibrary::file(const QString& name) const
{
    return setup_.folder + QLatin1Char('/') + name;
}

void MusicLibrary::setSettings(const Settings& settings)
{
    if (settings == settings_)
        return;
    const bool foldersChanged = settings.folders != settings_.folders;
    settings_ = settings;
    saveSettings();
    emit changed();
    if (foldersChanged)
        rescan();
}

void MusicLibrary::saveSettings()
{
    Json j = Json::object();
    j["on"] = settings_.on;
    j["folders"] = toJson(settings_.folders);
    QDir().mkpath(setup_.folder);
    SafeFile::write(file(settingsFile), dump(j));
}

void MusicLibrary::rescan()
{
    if (scanning_)
        return;
    scanning_ = true;
    emit changed();
    const QStringList folders = settings_.folders;
    Scheduler* scheduler = setup_.scheduler ? setup_.scheduler : &Scheduler::main();
    std::weak_ptr<int> alive = alive_;
    background([this, folders, scheduler, alive]() mutable {
        auto result = std::make_shared<MusicScan::Result>(MusicScan::scan(folders));
        scheduler->post([this, folders, result, alive] {
            if (alive.lock())
                publish(folders, std::move(*result));
        });
    });
}

void MusicLibrary::publish(const QStringList& folders, MusicScan::Result result)
{
    scanning_ = false;
    missing_ = result.missing;
    QList<Song> songs = std::move(result.songs);
    // Songs of a folder that is missing as a whole (a drive not plugged in) stay listed, after the
    // new ones, so they show as offline instead of vanishing.
    if (!missing_.isEmpty()) {
        for (const Song& song : std::as_const(songs_)) {
            const bool kept = std::any_of(missing_.cbegin(), missing_.cend(),
                [&song](const QString& folder) { return MusicScan::isUnder(song.path, folder); });
            if (kept)
                songs.append(song);
        }
    }
    songs_ = std::move(songs);
    unnamed_ = std::move(result.unnamed);
    lastScan_ = now();
    writeIndex(folders);
    emit changed();
}

void MusicLibrary::writeIndex(const QStringList& folders)
{
    // Coded and written off the main thread; a write that finds a newer one queued after it
    // leaves the file to that one, so the index never goes back to an older scan.
    const std::uint64_t generation = ++writes_->queued;
    background([writes = writes_, generation, path = file(indexFile), folder = setup_.folder, folders,
                   songs = songs_, made = *lastScan_] {
        std::lock_guard lock(writes->mutex);
        if (writes->queued.load() != generation)
            return;
        QDir().mkpath(folder);
        if (writes->damaged.exchange(false))
            SafeFile::setAside(path, path + QStringLiteral(".damaged"));
        SafeFile::write(path, indexText(folders, songs, made));
    });
}

bool MusicLibrary::isOffline(const Song& song) const
{
    return std::any_of(missing_.cbegin(), missing_.cend(),
        [&song](const QString& folder) { return MusicScan::isUnder(song.path, folder); });
}

std::optional<QString> MusicLibrary::playablePathNow(const Song& song)
{
    if (song.ext != QLatin1String("qvr"))
        return song.path;
    return cache_->ready(song);
}

void MusicLibrary::playablePath(const Song& song, std::function<void(std::optional<QString>)> done)
{
    if (song.ext != QLatin1String("qvr")) {
        done(song.path);
        return;
    }
    Scheduler* scheduler = setup_.scheduler ? setup_.scheduler : &Scheduler::main();
    std::weak_ptr<int> alive = alive_;
    background([cache = cache_, song, scheduler, alive, done = std::move(done)]() mutable {
        if (alive.expired())
            return;
        auto path = cache->make(song);
        scheduler->post([alive, path, done = std::move(done)] {
            if (alive.lock())
                done(path);
        });
    });
}

void MusicLibrary::preview(const Song& song)
{
    if (playing_ == song.path) {
        stopPreview();
        return;
    }
    stopPreview();
    if (!setup_.preview)
        return;
    auto player = setup_.preview(song.path, song.ext == QLatin1String("qvr"));
    if (!player)
        return;
    player_ = std::move(player);
    playing_ = song.path;
    emit changed();
}

void MusicLibrary::stopPreview()
{
    const bool was = player_ || playing_;
    player_.reset();
    playing_.reset();
    if (was)
        emit changed();
}

void MusicLibrary::addFolder()
{
    if (!setup_.chooseFolders)
        return;
    const QStringList chosen = setup_.chooseFolders();
    if (chosen.isEmpty())
        return;
    Settings next = settings_;
    for (const QString& folder : chosen)
        if (!next.folders.contains(folder))
            next.folders.append(folder);
    setSettings(next);
}

} // namespace tx
