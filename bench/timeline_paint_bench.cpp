// Paint cost of the timeline panel at 1920 × 600 with 2,000 clips on 6 tracks, offscreen: a full
// repaint, and a scroll step (the model's scroll moves 12 pt, then the panel repaints). Run pinned: taskset
// -c 0,1.
#include "editor/editor_model.h"
#include "ui/timeline/timeline_panel.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

using namespace tx;

struct Fixture {
    QTemporaryDir support;
    std::unique_ptr<EditorModel> model;
    std::unique_ptr<TimelinePanel> panel;
    QImage target {1920, 600, QImage::Format_ARGB32_Premultiplied};

    Fixture()
    {
        model = std::make_unique<EditorModel>();
        Project p;
        Track extra;
        extra.kind = TrackKind::audio;
        extra.name = QStringLiteral("Audio 3");
        p.tracks.append(extra);
        // 2,000 clips of 2 s with 0.5 s gaps, spread over the six tracks.
        for (int i = 0; i < 2000; ++i) {
            Clip c;
            c.name = QStringLiteral("Clip %1").arg(i);
            const int track = i % 6;
            c.start = (i / 6) * 2.5;
            c.duration = 2;
            p.tracks[track].clips.append(c);
        }
        model->setProject(p);
        model->setPps(40);
        panel = std::make_unique<TimelinePanel>(*model, Look::studio());
        panel->resize(1920, 600);
        panel->show();
        QApplication::processEvents();
    }

    void paint()
    {
        QPainter painter(&target);
        panel->render(&painter);
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void BM_FullRepaint(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state)
        f.paint();
}
BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMillisecond);

void BM_ScrollStep(benchmark::State& state)
{
    Fixture& f = fixture();
    double x = 0;
    for (auto _ : state) {
        x = x > 20000 ? 0 : x + 12;
        f.model->setScrollX(x);
        QApplication::processEvents();
        f.paint();
    }
}
BENCHMARK(BM_ScrollStep)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir support;
    qputenv("TX_SUPPORT_DIR", support.path().toUtf8());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
