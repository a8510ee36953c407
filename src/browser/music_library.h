// The music library: the user's music folders, the songs found in them, the index that keeps that
// list between runs, the word search, the one preview and the playable copies of "qvr" songs.
// Observed by the Music tab through changed(). Main thread, except the folder scan, the reading
// and writing of the index and the cache copies, which run through `background` and come back
// through the scheduler's post(): the main thread only swaps lists in.
#pragma once

#include "browser/music_cache.h"
#include "browser/music_preview.h"
#include "browser/music_scan.h"

#include <QObject>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace tx {

class Clock;
class Scheduler;

class MusicLibrary : public QObject {
    Q_OBJECT
public:
    using Song = MusicSong;
    using WallTime = std::chrono::system_clock::time_point;

    struct Settings {
        bool on = true;
        QStringList folders;
        bool operator==(const Settings&) const = default;
    };

    struct Setup {
        QString folder; // where the two files and the cache folder live
        QStringList defaultFolders; // the folder list of a first run
        const Clock* clock = nullptr; // wall time of scans; null: the system clock
        Scheduler* scheduler = nullptr; // hands results back to the main thread; null: the main one
        // Runs a job off the main thread; null: the background jobs' pool.
        std::function<void(std::function<void()>)> background;
        MusicPreviewFactory preview; // null: previews never start
        std::function<QStringList()> chooseFolders; // the folder panel; empty list: cancelled
        std::int64_t cacheLimit = MusicCache::kDefaultLimit;
    };

    static inline const QString settingsFile = QStringLiteral("Music Library Settings.json");
    static inline const QString indexFile = QStringLiteral("Music Library Index.json");
    static inline const QString cacheFolder = QStringLiteral("Music Library Cache");
    // Larger settings or index files are not read (the index of some 500,000 songs).
    static constexpr std::int64_t settingsLimit = 1024 * 1024;
    static constexpr std::int64_t indexLimit = 256 * 1024 * 1024;
    static inline const QString chooseMessage
        = QStringLiteral("Choose music folders to add to your library (Tavrix only reads them).");

    // $XDG_MUSIC_DIR when set, else ~/Music.
    static QStringList defaultFolders();

    // Reads the settings, and starts reading the index in the background (its songs come in
    // through changed() unless a scan publishes first); writes nothing and does not scan.
    explicit MusicLibrary(Setup setup, QObject* parent = nullptr);
    ~MusicLibrary() override;

    const QList<Song>& songs() const { return songs_; }
    bool scanning() const { return scanning_; }
    std::optional<WallTime> lastScan() const { return lastScan_; }
    const QStringList& missingFolders() const { return missing_; }
    // Song files of the last scan whose names are not valid UTF-8 (shown with replacement
    // characters): they cannot be opened, so they are named here instead of listed.
    const QStringList& unnamedFiles() const { return unnamed_; }
    // The index is still being read.
    bool loadingIndex() const { return loadingIndex_; }
    const Settings& settings() const { return settings_; }
    const std::optional<QString>& playing() const { return playing_; }
    bool enabled() const { return settings_.on; }
    WallTime now() const;

    // Saves when `on` or the folders change; rescans when the folders change.
    void setSettings(const Settings& settings);
    void saveSettings();
    // Starts a scan of the folders unless one runs; returns at once.
    void rescan();
    // Whether the song lies in a folder the last scan found missing (whole path components).
    bool isOffline(const Song& song) const;

    static MusicScan::Result scan(const QStringList& folders) { return MusicScan::scan(folders); }
    static QList<Song> search(const QList<Song>& songs, const QString& query, int limit = 400)
    {
        return MusicScan::search(songs, query, limit);
    }

    // A file the import and the player can read, now, without copying: the song's own path, or
    // the current cache copy of a "qvr" song; none when that copy still has to be made.
    std::optional<QString> playablePathNow(const Song& song);
    // The same, making the "qvr" copy off the main thread when needed; `done` runs on the main
    // thread (not at all if the library is gone), with none when the copy could not be made.
    void playablePath(const Song& song, std::function<void(std::optional<QString>)> done);

    // Starts the song, or stops it when it is the one playing.
    void preview(const Song& song);
    void stopPreview();
    // The folder panel; the chosen folders not in the list yet are added.
    void addFolder();

    MusicCache& cache() { return *cache_; }

    struct Index {
        QList<Song> songs;
        WallTime made;
    };
    // The index file read and checked against the folder list; none when it does not fit, with
    // *damaged set when a readable file is no index at all (it is then kept aside as
    // "<name>.damaged" before the next index is written). Any thread.
    static std::optional<Index> readIndex(
        const QString& path, const QStringList& folders, bool* damaged = nullptr);
    // The index file's text: compact, slashes escaped. Any thread.
    static QByteArray indexText(const QStringList& folders, const QList<Song>& songs, WallTime made);

signals:
    // Any published property changed.
    void changed();

private:
    // Index writes in flight: only the newest queued one writes.
    struct Writes {
        std::mutex mutex;
        std::atomic<std::uint64_t> queued {0};
        std::atomic<bool> damaged {false}; // the file there is the user's, not an index
    };

    void background(std::function<void()> job) const;
    void publish(const QStringList& folders, MusicScan::Result result);
    void writeIndex(const QStringList& folders);
    QString file(const QString& name) const;

    Setup setup_;
    std::shared_ptr<MusicCache> cache_; // shared with copies still running
    QList<Song> songs_;
    bool scanning_ = false;
    std::optional<WallTime> lastScan_;
    QStringList missing_;
    QStringList unnamed_;
    bool loadingIndex_ = false;
    std::shared_ptr<Writes> writes_ = std::make_shared<Writes>();
    Settings settings_;
    std::optional<QString> playing_;
    std::unique_ptr<MusicPreview> player_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace tx
