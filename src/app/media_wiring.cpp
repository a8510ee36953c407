/*
 * Creates the media import and preview objects and routes editor hooks to them. The hooks that use
 * them capture the shared MediaServices, so it lives until those hooks and the returned pointer
 * are all gone.
 */
#include "media_wiring.h"

#include "editor/editor_model.h"
#include "editor/editor_services.h"
#include "media/camera_video.h"
#include "media/media_ingest.h"
#include "media/preview_caches.h"

namespace tx {

MediaServices::MediaServices()
    : ingest_(std::make_unique<MediaIngest>())
{
}

// The caches go first: their destructor waits for running preview work.
MediaServices::~MediaServices()
{
    // Resetting here runs before any member is destroyed, whatever order the members are declared
    // in.
    caches_.reset();
}

PreviewCaches& MediaServices::caches(EditorModel& model)
{
    // Built on first use, because the model arrives only with a hook call. The caches stay bound
    // to that first model; later calls get the same object whatever they pass.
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

} // namespace tx
