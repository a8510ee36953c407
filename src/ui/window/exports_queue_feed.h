// Shows a background export queue to the exports badge and list: forwards the queue's jobs, time
// estimates, cancels, clearing and reveal, and re-emits its jobsChanged(). A template so the views
// need not know the render library's queue (tests use their own); the composition root
// instantiates it with ExportQueue. Main thread only.
#pragma once

#include "ui/window/exports_feed.h"

namespace tx {

template <class Queue> class ExportsQueueFeed : public ExportsFeed {
public:
    explicit ExportsQueueFeed(Queue& queue, QObject* parent = nullptr)
        : ExportsFeed(parent)
        , queue_(queue)
    {
        QObject::connect(&queue, &Queue::jobsChanged, this, &ExportsFeed::jobsChanged);
    }

    QList<ExportJob> jobs() const override { return queue_.jobs(); }
    std::optional<double> remaining(const ExportJob& job) const override { return queue_.remaining(job); }
    void cancel(const QUuid& id) override { queue_.cancel(id); }
    void clearFinished() override { queue_.clearFinished(); }
    void reveal(const QUrl& url) override { queue_.reveal(url); }

private:
    Queue& queue_;
};

} // namespace tx
