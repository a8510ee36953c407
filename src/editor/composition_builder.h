// Turns a project into something the preview player can play. The real builder (render/)
// implements this; tests use a fake. The editor model calls it on the main thread.
#pragma once

#include "editor/preview_item.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace tx {

struct Project;

struct BuiltMovie {
    std::shared_ptr<PreviewItem> item; // present for a preview build
    double duration = 0; // seconds: the project's duration, at least one frame
};

class CompositionBuilder {
public:
    struct Result {
        std::optional<BuiltMovie> movie; // absent when the build failed
        QString error; // the message for the user when it failed
    };
    using Completion = std::function<void(Result)>;

    virtual ~CompositionBuilder() = default;

    // Builds from a copy of the project in the background. The completion is called exactly once,
    // from any thread. A build never writes LiveProject: the editor model, on the main thread, is
    // its one writer.
    virtual void build(const Project& project, bool exporting, Completion done) = 0;
};

} // namespace tx
