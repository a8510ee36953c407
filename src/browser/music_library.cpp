#include "browser/music_library.h"

#include "model/json_codec.h"
#include "platform/sys/background_job.h"
#include "platform/sys/clock.h"
#include "platform/sys/safe_file.h"
#include "platform/sys/scheduler.h"

#include <QDir>
#include <QStandardPaths>
#include <cmath>

namespace tx {

namespace {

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

std::optional<JsonValue> readJson(const QString& path, std::int64_t limit, SafeFile::Status* status = nullptr)
{
    const SafeFile::Read file = SafeFile::read(path, limit);
    if (status)
        *status = file.status;
    if (!file.ok() || !SafeFile::jsonDepthWithin(file.data, 8))
        return std::nullopt;
    try {
        JsonValue j = parseJson(file.data);
        if (j.is_object())
            return j;
    } catch (const JsonError&) {
    }
    return std::nullopt;
}

} // namespace

// The index file as stored; `made` counts seconds from the reference date.
struct MusicIndexFile {
    QStringList folders;
    QList<MusicSong> songs;
    double made = 0;
};

template <class V> void fields(V& v, MusicSong& s)
{
    v.req("path", s.path);
    v.req("title", s.title);
    v.req("folder", s.folder);
    v.req("library", s.library);
    v.req("bytes", s.bytes, jsonfields::IntegerToken {});
    v.req("ext", s.ext);
}

template <class V> void fields(V& v, MusicIndexFile& f)
{
    v.req("folders", f.folders);
    v.req("songs", f.songs);
    v.req("made", f.made);
}

template <class V> void fields(V& v, MusicLibrary::Settings& s)
{
    v.req("on", s.on);
    v.req("folders", s.folders);
}

TX_JSON_FIELDS(MusicSong)
TX_JSON_FIELDS(MusicIndexFile)
TX_JSON_FIELDS(MusicLibrary::Settings)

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
    std::optional<MusicIndexFile> stored = j ? tryFromJson<MusicIndexFile>(*j) : std::nullopt;
    const auto made = stored ? fromReference(stored->made) : std::nullopt;
    if (!made)
        return broken();
    if (stored->folders != folders)
        return std::nullopt; // an index of other folders: simply replaced by the next scan
    return Index {std::move(stored->songs), *made};
}

// Any thread: the index file's text.
QByteArray MusicLibrary::indexText(const QStringList& folders, const QList<Song>& songs, WallTime made)
{
    return dumpJsonEscapingSlashes(toJson(MusicIndexFile {folders, songs, referenceSeconds(made)}));
}

MusicLibrary::MusicLibrary(Setup setup, QObject* parent)
    : QObject(parent)
    , setup_(std::move(setup))
    , cache_(std::make_shared<MusicCache>(file(cacheFolder), setup_.cacheLimit))
{
    settings_ = Settings {true, setup_.defaultFolders};
    if (const auto j = readJson(file(settingsFile), settingsLimit))
        if (const auto stored = tryFromJson<Settings>(*j))
            settings_ = *stored;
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
        BackgroundJobs::shared().start(std::move(job));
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
    QDir().mkpath(setup_.folder);
    SafeFile::write(file(settingsFile), dumpJsonEscapingSlashes(toJson(settings_)));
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
