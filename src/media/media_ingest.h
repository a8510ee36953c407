// The one road by which files become media of the project: import runs (expand folders, classify
// and probe each file, make the items, add them in one change, place them, start their previews,
// one alert for what failed) and the conversion queue that turns camera and unplayable files into
// ProRes copies and imports each through the same road.
//
// Main thread: every call, every callback and every change of the model. Movie and sound probes
// run on the global thread pool and come back through the scheduler. The ingest outlives its runs
// (the application keeps one for its lifetime); a run still probing when it is destroyed ends
// without touching the model.
#pragma once

#include "media/camera_video.h"

#include <QList>
#include <QUrl>
#include <functional>
#include <memory>

namespace tx {

class EditorModel;
class Scheduler;
struct MediaItem;

class MediaIngest {
public:
    using Then = std::function<void(const QList<MediaItem>&)>;

    struct Setup {
        CameraVideo::Setup converter; // the converted folder is converter.folder
        Scheduler* scheduler = nullptr; // null: the main-thread scheduler
    };

    MediaIngest();
    explicit MediaIngest(Setup setup);
    ~MediaIngest();
    MediaIngest(const MediaIngest&) = delete;
    MediaIngest& operator=(const MediaIngest&) = delete;

    // Starts one import run and returns at once. then gets the items this run made, in order, at
    // the end, and only when there is at least one, before they are in the project: it adds them
    // itself in the one step of what it does with them (a drop places them where they were
    // dropped, EditorModel::placeAll); the run adds what it leaves out.
    void importMedia(
        EditorModel& model, const QList<QUrl>& urls, bool placeOnTimeline = false, Then then = {});
    // Converts the files one after another, one progress row each in model.conversions(), and
    // imports each finished copy with the same placeOnTimeline and then.
    void startConversions(EditorModel& model, const QList<QUrl>& urls, bool placeOnTimeline, Then then);

    // Import runs and conversion batches not yet at their end.
    int busy() const;

    const Setup& setup() const { return setup_; }
    Scheduler& scheduler() const;
    QString convertedFolder() const;

private:
    struct Batch;
    void convertNext(const std::shared_ptr<Batch>& batch);

    Setup setup_;
    // Shared with runs and batches so that their late steps see that the ingest is gone.
    std::shared_ptr<int> busy_ = std::make_shared<int>(0);
};

} // namespace tx
