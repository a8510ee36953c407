#include "render/preview_builder.h"

#include "editor/live_project.h"
#include "model/project.h"
#include "platform/media/composition.h"
#include "platform/media/player_item.h"
#include "platform/sys/scheduler.h"
#include "render/media_preview_item.h"

#include <QThreadPool>

namespace tx {

struct PreviewBuilder::Shared {
    LiveProject* live;
    Scheduler* scheduler;
    Builder::Options options;
    // Builds run one at a time, in order: a later build waits for the earlier one instead of
    // racing it for the decoders and the disk.
    QThreadPool pool;
    std::atomic<bool> closing {false};
};

PreviewBuilder::PreviewBuilder()
    : PreviewBuilder(Options {})
{
}

PreviewBuilder::PreviewBuilder(Options options)
    : shared_(std::make_shared<Shared>())
{
    shared_->live = options.live ? options.live : &LiveProject::shared();
    shared_->scheduler = options.scheduler ? options.scheduler : &Scheduler::main();
    shared_->options = std::move(options.build);
    shared_->pool.setMaxThreadCount(1);
}

PreviewBuilder::~PreviewBuilder()
{
    shared_->closing = true;
    shared_->pool.clear();
    shared_->pool.waitForDone();
}

void PreviewBuilder::build(const Project& project, bool exporting, Completion done)
{
    auto shared = shared_;
    shared->pool.start([shared, project, exporting, done = std::move(done)]() mutable {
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
            auto item = PlayerItem::make(
                built->composition, built->videoComposition, built->audioMix, TimePitchAlgorithm::spectral);
            done(Result {
                BuiltMovie {std::make_shared<MediaPreviewItem>(std::move(item)), built->duration}, {}});
        });
    });
}

} // namespace tx
