// The feed forwards a queue's jobs and commands and passes its change signal on to the views.
#include "ui/window/exports_queue_feed.h"

#include <gtest/gtest.h>

namespace tx {
namespace {

class FakeQueue : public QObject {
    Q_OBJECT
public:
    QList<ExportJob> jobs() const { return list; }
    std::optional<double> remaining(const ExportJob&) const { return 12.0; }
    void cancel(const QUuid& id) { cancelled << id; }
    void clearFinished() { ++cleared; }
    void reveal(const QUrl& url) { revealed << url; }

    QList<ExportJob> list;
    QList<QUuid> cancelled;
    int cleared = 0;
    QList<QUrl> revealed;

signals:
    void jobsChanged();
};

TEST(ExportsQueueFeed, ForwardsJobsCommandsAndChanges)
{
    FakeQueue queue;
    ExportsQueueFeed<FakeQueue> feed(queue);
    int changes = 0;
    QObject::connect(&feed, &ExportsFeed::jobsChanged, [&] { ++changes; });

    const ExportJob job(QStringLiteral("a.mp4"), QUrl::fromLocalFile(QStringLiteral("/tmp/a.mp4")),
        Exporter::Format::h264, Project {}, ExportJob::State::running());
    queue.list = {job};
    // Assigning the list sends nothing, so the signal is raised by hand. One emission must reach a
    // listener of the feed exactly once.
    emit queue.jobsChanged();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(feed.jobs(), queue.list);
    // The only job is running, so it is the active one.
    EXPECT_EQ(feed.active()->id, job.id);
    EXPECT_EQ(feed.remaining(job), 12.0);

    feed.cancel(job.id);
    feed.clearFinished();
    feed.reveal(job.url);
    EXPECT_EQ(queue.cancelled, QList<QUuid> {job.id});
    EXPECT_EQ(queue.cleared, 1);
    EXPECT_EQ(queue.revealed, QList<QUrl> {job.url});
}

} // namespace
} // namespace tx

#include "exports_queue_feed_test.moc"
