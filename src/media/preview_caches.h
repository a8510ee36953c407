// The editor's in-memory preview caches: thumbnails and the waveform of each media item, keyed by
// media id, made in the background and read by the clip views, the media bin and the collage
// preview. Every arrival (and every partial waveform) raises the model's mediaVersion.
//
// Main thread: every call and every change of the caches. The work runs on a small pool of its
// own, never on the main thread, and comes back through the model's scheduler. The application
// keeps one for the model's lifetime and routes EditorHooks::generateThumbs/generateWave here;
// destroying it waits for running work and drops results not yet stored.
//
// Besides those calls, every change of the project starts what is missing for its media: media
// added by other roads than the import (a reversed or smooth slow-motion render, a freeze frame,
// an undo that brings an item back) get their thumbnails and waveform at once. A still that could
// not be read is not tried again that way, only by a call.
#pragma once

#include "media/wave_data.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QSize>
#include <QUuid>
#include <functional>
#include <memory>
#include <vector>

namespace tx {

class Clock;
class JobLane;
class EditorDocument;
class Scheduler;
struct MediaItem;

class PreviewCaches {
public:
    static constexpr QSize maxVideoThumb {240, 136}; // pixels, aspect kept inside
    static constexpr int maxStillSide = 480; // pixels, longest side of a still's thumbnail
    static constexpr int maxThumbs = 12;
    static constexpr double slowWaveRead = 3; // seconds; longer reads are logged

    struct Setup {
        const Clock* clock = nullptr; // timing of waveform reads; null: the system clock
        int threads = 2;
    };

    explicit PreviewCaches(EditorDocument& model);
    PreviewCaches(EditorDocument& model, Setup setup);
    ~PreviewCaches();
    PreviewCaches(const PreviewCaches&) = delete;
    PreviewCaches& operator=(const PreviewCaches&) = delete;

    // Starts the thumbnails of a movie or still once per id (an entry, even an empty list, is
    // final); a sound-only item gets none. Returns at once.
    void generateThumbs(const MediaItem& item);
    // Starts the waveform once per id: an empty placeholder at once, then partial waveforms, then
    // the final one (from the disk cache when it holds the file). Returns at once.
    void generateWave(const MediaItem& item);
    // Plain look-ups that never start work: an empty list / the empty waveform without an entry.
    QList<QImage> thumbs(const MediaItem& item) const;
    WaveData wave(const MediaItem& item) const;
    // A number that changes whenever the stored waveform of an item is replaced and is never given
    // twice in a process; 0 without an entry. Views keep it to tell a waveform they drew.
    quint64 waveSerial(const QUuid& id) const { return waveSerials_.value(id); }
    // Forgets both entries of an item, so they are made anew (a relinked file).
    void drop(const QUuid& id);
    // Starts the thumbnails and waveforms that the project's media lack (not those running, nor a
    // still that failed). Runs after every change of the project.
    void catchUp();

    const QHash<QUuid, QList<QImage>>& thumbCache() const { return thumbCache_; }
    const QHash<QUuid, WaveData>& waveCache() const { return waveCache_; }

    // Seconds of the video thumbnails of a movie of this duration, in order, on the 1/600 s grid.
    static std::vector<double> thumbTimes(double duration);
    // Blocks until the pool is idle (tests; results still arrive through the scheduler).
    void waitForWorkers();

private:
    void onMain(std::function<void()> fn);

    QPointer<EditorDocument> model_; // main thread only
    Scheduler* scheduler_; // the model's main-thread scheduler; post() from any thread
    Setup setup_;
    std::unique_ptr<JobLane> pool_; // at most setup_.threads jobs at once
    QHash<QUuid, QList<QImage>> thumbCache_;
    QHash<QUuid, WaveData> waveCache_;
    QHash<QUuid, quint64> waveSerials_;
    QSet<QUuid> thumbsRunning_; // started and not yet stored
    QSet<QUuid> thumbsTried_; // started at least once since the last drop()
    QMetaObject::Connection watch_; // the model's project changes
    // Main thread only: false once destroyed, so queued results are dropped.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace tx
