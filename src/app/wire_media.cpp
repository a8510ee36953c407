/*
 * Ties media import and previews to the editor through one shared `MediaServices` object. The
 * model's hooks start preview work in its caches, and the timeline's look-ups read the results
 * from the same caches without starting any. Both sides hold the object by shared pointer, so it
 * lives until the last closure and the last outside holder let go.
 */
#include "wire_media.h"

#include "editor/editor_model.h"
#include "editor/editor_services.h"
#include "media/camera_video.h"
#include "media/media_drops.h"
#include "media/media_ingest.h"
#include "media/preview_caches.h"
#include "model/media_item.h"
#include "ui/timeline/timeline_drop_services.h"

#include <cstdint>

namespace tx {

MediaServices::MediaServices()
    : ingest_(std::make_unique<MediaIngest>())
{
}

// The caches go first: their destructor waits for running preview work.
MediaServices::~MediaServices()
{
    // Without this line the members would go in reverse order of declaration, which gives the same
    // order; the explicit reset keeps it so if the members are ever moved.
    caches_.reset();
}

PreviewCaches& MediaServices::caches(EditorModel& model)
{
    // Only the first call's model counts: later calls return the caches already made, whatever
    // model they pass, so one `MediaServices` must serve one model.
    if (!caches_)
        caches_ = std::make_unique<PreviewCaches>(model);
    return *caches_;
}

std::shared_ptr<MediaServices> installMedia(EditorServices& services)
{
    auto media = std::make_shared<MediaServices>();
    EditorHooks& hooks = services.hooks;
    hooks.importMedia = [media](EditorModel& model, const QList<QUrl>& files, bool placeOnTimeline,
                            std::function<void(const QList<MediaItem>&)> then) {
        media->ingest().importMedia(model, files, placeOnTimeline, std::move(then));
    };
    hooks.cameraImportExtensions = [] { return CameraVideo::importExtensions(); };
    hooks.generateThumbs
        = [media](EditorModel& model, const MediaItem& item) { media->caches(model).generateThumbs(item); };
    hooks.generateWave
        = [media](EditorModel& model, const MediaItem& item) { media->caches(model).generateWave(item); };
    return media;
}

void installMediaViews(TimelineDropServices& timeline, const std::shared_ptr<MediaServices>& media)
{
    timeline.dropFiles
        = [](EditorModel& model, const QList<QUrl>& files, std::optional<int> track, double t) {
              QList<DroppedItem> items;
              // Each file travels as its percent-encoded URL: `my clip.mov` goes on as
              // `my%20clip.mov`.
              for (const QUrl& url : files)
                  items.append({url.toEncoded()});
              dropFiles(model, items, track, t);
          };
    timeline.thumbs = [media](const MediaItem& item) {
        // Uses `madeCaches()` so that drawing a clip never creates the caches; before the first
        // preview request the list is empty.
        const PreviewCaches* caches = media->madeCaches();
        return caches ? caches->thumbs(item) : QList<QImage>();
    };
    timeline.wave = [media](const MediaItem& item) {
        TimelineDropServices::Wave wave;
        const PreviewCaches* caches = media->madeCaches();
        if (!caches)
            return wave;
        // A missing entry and an empty one are treated alike: the wave goes back with its defaults
        // and no range function.
        const auto found = caches->waveCache().constFind(item.id);
        if (found == caches->waveCache().constEnd() || found->isEmpty())
            return wave;
        wave.buckets = found->count();
        // Reads the entry as it is when called: a painter draws from it at once, and the cache
        // changes only on the main thread, between paints.
        wave.range = [media, id = item.id](double from, double to) {
            // Needs no null check: the caches existed when this closure was made, they are dropped
            // only in the destructor, and the captured `media` holds that off.
            const PreviewCaches* c = media->madeCaches();
            const auto entry = c->waveCache().constFind(id);
            // The entry is searched for again because it may have left the cache since the closure
            // was made; the answer is then a default range.
            if (entry == c->waveCache().constEnd())
                return WaveRange();
            const WaveData::Summary s = entry->range(from, to);
            return WaveRange {s.min, s.max, s.rms};
        };
        // A serial number in pointer form, not an address: it may be compared but must never be
        // dereferenced.
        wave.source = reinterpret_cast<const void*>(std::uintptr_t(caches->waveSerial(item.id)));
        return wave;
    };
}

} // namespace tx
