// The crash-recovery autosave as the editor model uses it. The composition root adapts the
// session store of the project to it; tests use a fake. Main thread only.
#pragma once

#include "model/project.h"

#include <QFileInfo>
#include <QSet>
#include <QUrl>
#include <QUuid>
#include <functional>
#include <optional>

namespace tx {

class SessionSink {
public:
    struct Restored {
        Project project;
        std::optional<QUrl> fileURL; // the document the session was last saved to or opened from
        bool dirty = true; // the project differs from that document
        // The media items whose files were missing, when the sink looked already (off the main
        // thread, as missingMedia does); absent: the model looks.
        std::optional<QSet<QUuid>> offline;
    };
    using RestoreDone = std::function<void(std::optional<Restored> restored)>;

    virtual ~SessionSink() = default;

    // Remembers this state and writes it a little later (debounced).
    virtual void note(const Project& project, const std::optional<QUrl>& fileURL, bool dirty) = 0;
    // The last stored session worth restoring, or absent.
    virtual std::optional<Restored> load() = 0;
    // The same for the start-up, handed to `done` on the main thread: a sink that reads and
    // decodes off the main thread calls it later (once), one with nothing to read at once. By
    // default load()'s, at once.
    virtual void restore(RestoreDone done) { done(load()); }
    // Declares this state to be what is already stored, so it is not written again at once.
    virtual void adopt(const Project& project, const std::optional<QUrl>& fileURL, bool dirty) = 0;
    // Writes what was noted and returns once it is on disk: the program is quitting.
    virtual void flush() { }

    // The media items of the project whose files are not local regular files (offline). Looks at
    // the disk once per item: any thread.
    static QSet<QUuid> missingMedia(const Project& project)
    {
        QSet<QUuid> missing;
        for (const MediaItem& item : project.media)
            if (!item.url.isLocalFile() || !QFileInfo(item.url.toLocalFile()).isFile())
                missing.insert(item.id);
        return missing;
    }
};

} // namespace tx
