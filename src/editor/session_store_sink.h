// Connects the editor model to the session store of the project (the crash-recovery autosave).
#pragma once

#include "editor/session_sink.h"
#include "model/session_store.h"

namespace tx {

class SessionStoreSink final : public SessionSink {
public:
    explicit SessionStoreSink(SessionStore<Project>& store)
        : store_(store)
    {
    }

    void note(const Project& project, const std::optional<QUrl>& fileURL, bool dirty) override
    {
        store_.note(project, fileURL.value_or(QUrl()), dirty);
    }

    std::optional<Restored> load() override
    {
        auto restored = store_.load();
        if (!restored)
            return std::nullopt;
        Restored out {std::move(restored->project), std::nullopt, restored->dirty};
        if (!restored->fileURL.isEmpty())
            out.fileURL = restored->fileURL;
        return out;
    }

    void adopt(const Project& project, const std::optional<QUrl>& fileURL, bool dirty) override
    {
        store_.adopt(project, fileURL.value_or(QUrl()), dirty);
    }

private:
    SessionStore<Project>& store_;
};

} // namespace tx
