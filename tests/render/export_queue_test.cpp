// The export queue on a fake export runner: states, order, cancels, sounds, status sentences and
// the reveal after the last job. The runner keeps each export's callbacks; the test ends exports
// when it likes, and the manual scheduler brings their results to the "main thread".
#include "render/export_queue.h"

#include "model/error_log.h"
#include "platform/sys/clock.h"
#include "platform/sys/scheduler.h"
#include "support/test_support.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tx {

using Kind = ExportJob::State::Kind;

namespace {

class ExportQueueTest : public ::testing::Test {
protected:
    struct Started {
        ExportJob job;
        Exporter::Progress progress;
        ExportQueue::Done done;
    };

    void SetUp() override
    {
        Exporter::clearCancel();
        ExportQueue::Options o;
        o.scheduler = &scheduler;
        o.clock = &clock;
        o.runner = [this](const ExportJob& job, Exporter::Progress progress, ExportQueue::Done done) {
            started.push_back({job, std::move(progress), std::move(done)});
        };
        o.playSound = [this](const QString& name) { sounds << name; };
        o.reveal = [this](const QUrl& url) { revealed << url; };
        o.setStatus = [this](const QString& text) { status = text; };
        o.log = &log;
        queue = std::make_unique<ExportQueue>(std::move(o));
    }
    void TearDown() override { Exporter::clearCancel(); }

    ExportJob job(const QString& name)
    {
        return ExportJob(name, QUrl::fromLocalFile(QStringLiteral("/tmp/") + name), Exporter::Format::h264,
            Project {}, ExportJob::State::queued());
    }
    // Ends the export started n-th, as its worker would, and runs the main thread.
    void end(std::size_t n, std::optional<MediaError> error = std::nullopt)
    {
        started.at(n).done(std::move(error));
        scheduler.runPending();
    }
    QList<Kind> kinds() const
    {
        QList<Kind> out;
        for (const ExportJob& j : queue->jobs())
            out << j.state.kind();
        return out;
    }

    QString logText()
    {
        log.flush();
        return log.text();
    }

    ManualClock clock;
    ManualScheduler scheduler {clock};
    std::unique_ptr<QTemporaryDir> logs = test::makeTempDir();
    ErrorLog log {clock, [this] { return logs->path(); }};
    std::unique_ptr<ExportQueue> queue;
    std::vector<Started> started;
    QStringList sounds;
    QList<QUrl> revealed;
    QString status;
};

TEST_F(ExportQueueTest, ThreeJobsRunOneAfterAnotherWhateverTheOutcome)
{
    queue->add(job("a.mp4"));
    queue->add(job("b.mp4"));
    queue->add(job("c.mp4"));
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(kinds(), (QList<Kind> {Kind::running, Kind::queued, Kind::queued}));
    EXPECT_EQ(queue->active()->name, QStringLiteral("a.mp4"));
    EXPECT_EQ(queue->pending(), 2);
    EXPECT_TRUE(queue->running());

    // Progress comes from the worker and lands on the main thread, unclamped.
    started[0].progress(0.5);
    EXPECT_EQ(queue->jobs()[0].progress, 0.0);
    scheduler.runPending();
    EXPECT_EQ(queue->jobs()[0].progress, 0.5);

    end(0, Exporter::error(Exporter::unfinished, QStringLiteral("Export didn't finish.")));
    EXPECT_EQ(queue->jobs()[0].state, ExportJob::State::failed(QStringLiteral("Export didn't finish.")));
    EXPECT_EQ(sounds, QStringList {QStringLiteral("Basso")});
    EXPECT_EQ(status, QStringLiteral("Export of a.mp4 failed: Export didn't finish."));
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[1].job.name, QStringLiteral("b.mp4"));

    // A job done while another waits: "Glass" and the sentence, but no file manager yet.
    clock.advance(59.5);
    end(1);
    EXPECT_EQ(queue->jobs()[1].state.kind(), Kind::done);
    EXPECT_EQ(queue->jobs()[1].progress, 1.0);
    ASSERT_TRUE(queue->jobs()[1].finished && queue->jobs()[1].started);
    EXPECT_EQ(sounds.last(), QStringLiteral("Glass"));
    EXPECT_EQ(status, QStringLiteral("Exported b.mp4 in 1:00."));
    EXPECT_TRUE(revealed.isEmpty());

    // The last one reveals its file.
    end(2);
    EXPECT_EQ(revealed, (QList<QUrl> {QUrl::fromLocalFile("/tmp/c.mp4")}));
    EXPECT_FALSE(queue->running());
    EXPECT_EQ(kinds(), (QList<Kind> {Kind::failed, Kind::done, Kind::done}));
}

TEST_F(ExportQueueTest, CancellingAWaitingJobSkipsItSilently)
{
    queue->add(job("a.mp4"));
    queue->add(job("b.mp4"));
    queue->add(job("c.mp4"));
    queue->cancel(queue->jobs()[1].id);
    EXPECT_EQ(kinds(), (QList<Kind> {Kind::running, Kind::cancelled, Kind::queued}));
    EXPECT_TRUE(sounds.isEmpty());
    EXPECT_TRUE(status.isEmpty());
    EXPECT_FALSE(Exporter::wasCancelled());

    end(0);
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[1].job.name, QStringLiteral("c.mp4"));
    // Cancelling an unknown id or a finished job changes nothing.
    queue->cancel(QUuid::createUuid());
    queue->cancel(queue->jobs()[0].id);
    EXPECT_EQ(kinds(), (QList<Kind> {Kind::done, Kind::cancelled, Kind::running}));
}

TEST_F(ExportQueueTest, CancellingTheRunningJobEndsItCancelledWithoutSoundOrSentence)
{
    queue->add(job("a.mp4"));
    queue->add(job("b.mp4"));
    queue->cancel(queue->jobs()[0].id);
    EXPECT_TRUE(Exporter::wasCancelled());
    EXPECT_EQ(queue->jobs()[0].state.kind(), Kind::running); // until its export ends

    end(0, Exporter::error(Exporter::unfinished, QStringLiteral("Export didn't finish.")));
    EXPECT_EQ(queue->jobs()[0].state.kind(), Kind::cancelled);
    EXPECT_TRUE(sounds.isEmpty());
    EXPECT_TRUE(status.isEmpty());
    EXPECT_FALSE(Exporter::wasCancelled()); // cleared for the next job
    EXPECT_EQ(queue->jobs()[1].state.kind(), Kind::running);
}

TEST_F(ExportQueueTest, CancelCodeWithoutARequestIsCancelledYetSoundsAndReports)
{
    queue->add(job("a.mp4"));
    end(0, Exporter::cancelledError());
    EXPECT_EQ(queue->jobs()[0].state.kind(), Kind::cancelled);
    EXPECT_EQ(sounds, QStringList {QStringLiteral("Basso")});
    EXPECT_EQ(status, QStringLiteral("Export of a.mp4 failed: Cancelled"));
}

TEST_F(ExportQueueTest, ClearFinishedKeepsWaitingAndRunningJobsInOrder)
{
    for (const char* n : {"a", "b", "c", "d", "e", "f"})
        queue->add(job(QString::fromUtf8(n)));
    end(0); // a done
    end(1, Exporter::error(3, QStringLiteral("x"))); // b failed
    queue->cancel(queue->jobs()[3].id); // d cancelled; c runs, e and f wait
    int changed = 0;
    QObject::connect(queue.get(), &ExportQueue::jobsChanged, [&] { ++changed; });
    queue->clearFinished();
    EXPECT_EQ(changed, 1);
    QStringList names;
    for (const ExportJob& j : queue->jobs())
        names << j.name;
    EXPECT_EQ(names, (QStringList {"c", "e", "f"}));
    EXPECT_EQ(kinds(), (QList<Kind> {Kind::running, Kind::queued, Kind::queued}));
    queue->clearFinished();
    EXPECT_EQ(changed, 1); // nothing left to clear
}

TEST_F(ExportQueueTest, ProgressOfAJobRemovedMeanwhileIsDropped)
{
    queue->add(job("a.mp4"));
    end(0);
    queue->clearFinished();
    started[0].progress(0.7); // a late value after the job is gone
    scheduler.runPending();
    EXPECT_TRUE(queue->jobs().isEmpty());
}

TEST_F(ExportQueueTest, ResultsAfterTheQueueIsGoneAreDropped)
{
    queue->add(job("a.mp4"));
    auto done = started[0].done;
    queue.reset();
    done(std::nullopt);
    scheduler.runPending();
    EXPECT_TRUE(sounds.isEmpty());
}

// A failed export notes its reason in the log; a done or cancelled one notes nothing.
TEST_F(ExportQueueTest, AFailedExportNotesItsReasonInTheLog)
{
    queue->add(job("done.mp4"));
    end(0);
    queue->add(job("cancelled.mp4"));
    queue->cancel(queue->jobs()[1].id);
    end(1, Exporter::cancelledError());
    EXPECT_FALSE(logText().contains(QStringLiteral("EXPORT"))) << logText().toStdString();

    queue->add(job("gap.mp4"));
    end(2,
        MediaError::make(
            MediaError::invalidArgument, QStringLiteral("No video composition instruction covers 30 s.")));
    const QString text = logText();
    EXPECT_TRUE(text.contains(QStringLiteral("EXPORT"))) << text.toStdString();
    EXPECT_TRUE(text.contains(
        QStringLiteral("Export of gap.mp4 failed: No video composition instruction covers 30 s.")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("/tmp/gap.mp4"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("done.mp4"))) << text.toStdString();
}

// Without sound and file-manager options the queue uses the desktop hooks the composition root
// connects; with none connected, a job still ends and nothing is played or shown.
TEST_F(ExportQueueTest, TheDesktopHooksPlayAndRevealWhenTheOptionsLeaveThemOut)
{
    ExportQueue::Options o;
    o.scheduler = &scheduler;
    o.clock = &clock;
    o.runner = [this](const ExportJob& job, Exporter::Progress progress, ExportQueue::Done done) {
        started.push_back({job, std::move(progress), std::move(done)});
    };
    o.setStatus = [this](const QString& text) { status = text; };
    o.log = &log;
    queue = std::make_unique<ExportQueue>(std::move(o));

    queue->add(job("silent.mp4"));
    end(0);
    EXPECT_EQ(queue->jobs()[0].state.kind(), Kind::done);
    EXPECT_EQ(status, QStringLiteral("Exported silent.mp4 in 0:00."));

    queue->desktop().playSound = [this](const QString& name) { sounds << name; };
    queue->desktop().reveal = [this](const QUrl& url) { revealed << url; };
    queue->add(job("failed.mp4"));
    end(1, Exporter::error(Exporter::unfinished, QStringLiteral("Export didn't finish.")));
    queue->add(job("shown.mp4"));
    end(2);
    EXPECT_EQ(sounds, (QStringList {ExportQueue::failedSound, ExportQueue::doneSound}));
    EXPECT_EQ(revealed, (QList<QUrl> {QUrl::fromLocalFile("/tmp/shown.mp4")}));
}

// A queue made without a status line says nothing until the composition root gives it one, and
// then only through the sink it was given last.
TEST_F(ExportQueueTest, TheStatusSentenceGoesToTheSinkGivenLast)
{
    ExportQueue::Options o;
    o.scheduler = &scheduler;
    o.clock = &clock;
    o.runner = [this](const ExportJob& job, Exporter::Progress progress, ExportQueue::Done done) {
        started.push_back({job, std::move(progress), std::move(done)});
    };
    o.log = &log;
    queue = std::make_unique<ExportQueue>(std::move(o));

    queue->add(job("quiet.mp4"));
    end(0);
    EXPECT_EQ(queue->jobs()[0].state.kind(), Kind::done) << "no status line stops no job";

    QString first;
    queue->setStatusSink([&first](const QString& text) { first = text; });
    queue->setStatusSink([this](const QString& text) { status = text; });
    queue->add(job("told.mp4"));
    end(1);
    EXPECT_TRUE(first.isEmpty());
    EXPECT_EQ(status, QStringLiteral("Exported told.mp4 in 0:00."));
}

} // namespace

} // namespace tx
