// The root's wiring of the editor's status line: the export queue's sentence at a job's end and the
// render meter's slow-playback warning reach the model they were given, and nothing once it is gone.
#include "wire_exports.h"

#include "editor/interaction.h"
#include "render/export_queue.h"
#include "render/render_meter.h"
#include "support/editor_fixture.h"

#include <gtest/gtest.h>

namespace tx {

namespace {

class EditorStatus : public test::EditorFixture {
protected:
    EditorStatus()
    {
        ExportQueue::Options o;
        o.scheduler = &scheduler;
        o.clock = &clock;
        o.runner = [this](const ExportJob&, Exporter::Progress, ExportQueue::Done done) {
            ends.push_back(std::move(done));
        };
        o.playSound = [](const QString&) {};
        o.reveal = [](const QUrl&) {};
        o.log = &log;
        queue = std::make_unique<ExportQueue>(std::move(o));
        meter.setPlaying(true);
    }

    void exportOne(const QString& name)
    {
        queue->add(ExportJob(name, QUrl::fromLocalFile(QStringLiteral("/tmp/") + name),
            Exporter::Format::h264, Project {}, ExportJob::State::queued()));
        ends.back()(std::nullopt);
        scheduler.runPending();
    }

    // n frames, one every `every` seconds of the injected clock.
    void frames(int n, double every)
    {
        for (int i = 0; i < n; ++i) {
            clock.advance(every);
            meter.note(0.01);
        }
        scheduler.runPending();
    }

    std::vector<ExportQueue::Done> ends;
    std::unique_ptr<ExportQueue> queue;
    RenderMeter meter {clock, scheduler, log, [] { return 2; }, {}};
};

TEST_F(EditorStatus, ExportsAndSlowPlaybackReportOnTheModelGiven)
{
    make();
    installEditorStatus(*queue, meter, *model, model->interaction());

    exportOne(QStringLiteral("a.mp4"));
    EXPECT_EQ(model->status(), QStringLiteral("Exported a.mp4 in 0:00."));

    frames(15, 1.0 / 15);
    EXPECT_TRUE(model->interaction().hot());
    EXPECT_TRUE(model->status().startsWith(QStringLiteral("Playing back at about 15 frames a second.")))
        << model->status().toStdString();
    frames(30, 1.0 / 30);
    EXPECT_FALSE(model->interaction().hot());
}

// The queue and the meter outlive the model (they are the process's): a warning posted before the
// model went, and exports after it, change nothing and crash nothing.
TEST_F(EditorStatus, AModelThatIsGoneHearsNothing)
{
    make();
    installEditorStatus(*queue, meter, *model, model->interaction());
    for (int i = 0; i < 15; ++i) {
        clock.advance(1.0 / 15);
        meter.note(0.01);
    }
    model.reset();
    scheduler.runPending();
    exportOne(QStringLiteral("b.mp4"));
    EXPECT_EQ(queue->jobs().back().state.kind(), ExportJob::State::Kind::done);
}

} // namespace

} // namespace tx
