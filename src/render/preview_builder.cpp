#include "render/preview_builder.h"

#include "editor/live_project.h"
#include "model/project.h"
#include "model/serial_queue.h"
#include "platform/media/composition.h"
#include "platform/media/player_item.h"
#include "platform/sys/scheduler.h"
#include "render/media_preview_item.h"

namespace tx {

struct PreviewBuilder::Shared {
    LiveProject* live;
    Scheduler* scheduler;
    Builder::Options options;
    std::atomic<bool> closing {false};
};

PreviewBuilder::PreviewBuilder()
    : PreviewBuilder(Options {})
{
}

PreviewBuilder::PreviewBuilder(Options options)
    : shared_(std::make_shared<Shared>())
    , queue_(std::make_unique<SerialQueue>("tx.build"))
{
    shared_->live = options.live ? options.live : &LiveProject::shared();
    shared_->scheduler = options.scheduler ? options.scheduler : &Scheduler::main();
    shared_->options = std::move(options.build);
}

PreviewBuilder::~PreviewBuilder()
{
    // Builds still queued are dropped; the one running finishes before the queue stops. The queue
    // is owned here, never by a job, so its thread is always joined from outside.
    shared_->closing = true;
    queue_.reset();
}

void PreviewBuilder::build(const Project& project, bool exporting, Completion done)
{
    auto shared = shared_;
    queue_->async([shared, project, exporting, done = std::move(done)]() mutable {
        if (shared->closing) {
            done(Result {std::nullopt, QStringLiteral("Cancelled")});
            return;
        }
        QString error;
        std::optional<BuiltComposition> built = Builder::build(project, exporting, shared->options, &error);
        // The player item and the live routes belong to the main thread.
        shared->scheduler->post([shared, exporting, built = std::move(built), error, done = std::move(done)] {
            if (!built) {
                done(Result {std::nullopt, error});
                return;
            }
            if (!exporting)
                shared->live->setRoutes(built->routes);
            // The compositor draws clips by their routes and never reads the black base: the
            // preview does not decode it.
            std::vector<std::int32_t> undrawn;
            if (built->baseTrackID != 0)
                undrawn.push_back(built->baseTrackID);
            auto item = PlayerItem::make(built->composition, built->videoComposition, built->audioMix,
                TimePitchAlgorithm::spectral, undrawn);
            done(Result {
                BuiltMovie {std::make_shared<MediaPreviewItem>(std::move(item)), built->duration}, {}});
        });
    });
}

} // namespace tx
