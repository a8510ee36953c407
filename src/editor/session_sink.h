// The crash-recovery autosave as the editor model uses it. The composition root adapts the
// session store of the project to it; tests use a fake. Main thread only.
#pragma once

#include "model/project.h"

#include <QUrl>
#include <optional>

namespace tx {

class SessionSink {
public:
    struct Restored {
        Project project;
        std::optional<QUrl> fileURL; // the document the session was last saved to or opened from
        bool dirty = true; // the project differs from that document
    };

    virtual ~SessionSink() = default;

    // Remembers this state and writes it a little later (debounced).
    virtual void note(const Project& project, const std::optional<QUrl>& fileURL, bool dirty) = 0;
    // The last stored session worth restoring, or absent.
    virtual std::optional<Restored> load() = 0;
    // Declares this state to be what is already stored, so it is not written again at once.
    virtual void adopt(const Project& project, const std::optional<QUrl>& fileURL, bool dirty) = 0;
};

} // namespace tx
