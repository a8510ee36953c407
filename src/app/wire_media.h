// Plugs media ingest into the editor model's services: the import road, the camera formats the
// open panels offer, and the thumbnails and waveforms of each media item. Main thread.
#pragma once

#include <memory>

namespace tx {

class EditorModel;
class MediaIngest;
class PreviewCaches;
struct EditorServices;
struct TimelineDropServices;

// What the media hooks share; kept alive by the hooks themselves, so it lasts as long as the
// model that holds them.
class MediaServices {
public:
    MediaServices();
    ~MediaServices();
    MediaServices(const MediaServices&) = delete;
    MediaServices& operator=(const MediaServices&) = delete;

    MediaIngest& ingest() { return *ingest_; }
    // The preview caches of the model the hooks serve, made on first use.
    PreviewCaches& caches(EditorModel& model);
    // The caches once made, else null (nothing was asked for yet).
    const PreviewCaches* madeCaches() const { return caches_.get(); }

private:
    std::unique_ptr<MediaIngest> ingest_;
    std::unique_ptr<PreviewCaches> caches_;
};

// Sets the import, camera-extension, thumbnail and waveform hooks. Returns the shared services,
// for the views that read the previews and for relinking.
std::shared_ptr<MediaServices> installMedia(EditorServices& services);

// The timeline's file drops (through the import) and its look-ups of thumbnails and waveforms in
// the preview caches.
void installMediaViews(TimelineDropServices& timeline, const std::shared_ptr<MediaServices>& media);

} // namespace tx
