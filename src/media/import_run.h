// One import run: the files of one call, classified strictly one after another, the project
// changed once at the end. Made and owned through a shared pointer that the pending probe holds.
// Main thread, except the probe itself (see probe()).
#pragma once

#include "media/media_ingest.h"
#include "model/media_item.h"

#include <QSizeF>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace tx {

class ImportRun : public std::enable_shared_from_this<ImportRun> {
public:
    // What the movie and sound probe found; made on a worker thread.
    struct Probe {
        bool loaded = false;
        double duration = 0; // seconds
        int videoTracks = 0;
        int audioTracks = 0;
        bool playable = true; // a decoder exists for the first video stream
        std::optional<QSizeF> displaySize; // the first video track's, turned for display
        // Not loaded because the file is a playlist or list of other files: never converted.
        bool refusedContainer = false;
    };

    // What an extension says of a file before it is opened.
    enum class ContentType { none, picture, audiovisual, dynamic, other };
    static ContentType contentType(const QString& path);

    // `finished` runs when the run has ended and handed over what it took (not when the ingest
    // is gone by then).
    static void start(MediaIngest& ingest, std::weak_ptr<int> alive, EditorModel& model,
        const QList<QUrl>& urls, bool placeOnTimeline, MediaIngest::Then then,
        std::function<void()> finished = {});
    // Opens the file through the shared asset cache. Any thread; blocks while the file is read.
    static Probe probe(const QString& path);

    ImportRun(MediaIngest& ingest, std::weak_ptr<int> alive, EditorModel& model, bool placeOnTimeline,
        MediaIngest::Then then);

private:
    void next();
    // True when the file was taken at once; false when a probe was started.
    bool classify(const QUrl& url);
    void takeProbe(const QUrl& url, const Probe& probe);
    void convert(const QUrl& url);
    void problem(const QUrl& url, const QString& reason);
    MediaItem item(const QUrl& url) const;
    void finish();

    MediaIngest& ingest_;
    std::weak_ptr<int> alive_;
    EditorModel& model_;
    bool place_;
    MediaIngest::Then then_;
    std::function<void()> finished_;
    QList<QUrl> files_;
    qsizetype index_ = 0;
    QString convertedFolder_; // cleaned, without a trailing "/"
    QList<MediaItem> items_;
    QStringList problems_;
    QList<QUrl> toConvert_;
};

} // namespace tx
