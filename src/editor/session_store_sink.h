// Connects the editor model to the session store of the project (the crash-recovery autosave). The
// start-up's restore reads and decodes on the store's worker, and looks for missing media there.
#pragma once

#include "editor/session_sink.h"
#include "model/session_store.h"

#include <memory>

namespace tx {

class SessionStoreSink final : public SessionSink {
public:
    explicit SessionStoreSink(SessionStore<Project>& store)
        : store_(store)
    {
    }
    // Owns the store: the program's one (Autosave::make()).
    explicit SessionStoreSink(std::unique_ptr<SessionStore<Project>> store)
        : owned_(std::move(store))
        , store_(*owned_)
    {
    }

    SessionStore<Project>& store() const { return store_; }

    void note(const Project& project, const std::optional<QUrl>& fileURL, bool dirty) override
    {
        store_.note(project, fileURL.value_or(QUrl()), dirty);
    }

    std::optional<Restored> load() override { return restored(store_.load()); }

    void restore(RestoreDone done) override
    {
        if (!store_.mayHoldState()) {
            done(std::nullopt);
            return;
        }
        store_.loadLater(
            [](std::optional<SessionStore<Project>::Restored> stored) {
                std::optional<Restored> out = restored(std::move(stored));
                if (out)
                    out->offline = missingMedia(out->project);
                return out;
            },
            std::move(done));
    }

    void adopt(const Project& project, const std::optional<QUrl>& fileURL, bool dirty) override
    {
        store_.adopt(project, fileURL.value_or(QUrl()), dirty);
    }

    void flush() override { store_.flush(); }

private:
    static std::optional<Restored> restored(std::optional<SessionStore<Project>::Restored> stored)
    {
        if (!stored)
            return std::nullopt;
        Restored out {std::move(stored->project), std::nullopt, stored->dirty, std::nullopt};
        if (!stored->fileURL.isEmpty())
            out.fileURL = stored->fileURL;
        return out;
    }

    std::unique_ptr<SessionStore<Project>> owned_; // null when the store is the caller's
    SessionStore<Project>& store_;
};

} // namespace tx
