// The editor model's composition builder on the real Builder: each build runs on a background
// thread; its result comes back to the main thread, which stores the preview's render routes in
// the live project (the live project's one writer), makes the player item and calls the
// completion there. Exports (exporting = true) leave the live project untouched.
#pragma once

#include "editor/composition_builder.h"
#include "render/builder.h"

#include <memory>

namespace tx {

class LiveProject;
class Scheduler;
class SerialQueue;

class PreviewBuilder : public CompositionBuilder {
public:
    struct Options {
        LiveProject* live = nullptr; // null: LiveProject::shared()
        Scheduler* scheduler = nullptr; // null: Scheduler::main()
        Builder::Options build; // passed to every build
    };

    PreviewBuilder();
    explicit PreviewBuilder(Options options);
    ~PreviewBuilder() override;

    void build(const Project& project, bool exporting, Completion done) override;

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
    // Builds run one at a time, in order: a later build waits for the earlier one instead of
    // racing it for the decoders and the disk.
    std::unique_ptr<SerialQueue> queue_;
};

} // namespace tx
