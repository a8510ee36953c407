// Paint cost of the timeline panel at 1920 × 600 with 2,000 clips on 6 tracks, offscreen: a full
// repaint, and a scroll step (the model's scroll moves 12 pt, then the panel repaints once, as it
// does on screen); and the same with dressed clip blocks (thumbnail tiles from the cache, effects in
// the effect lanes, transitions, badges, a selection). Run pinned to one core: taskset -c 7.
#include "editor/clip_scope.h"
#include "editor/editor_model.h"
#include "editor/viewport.h"
#include "offscreen_bench.h"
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
    MediaItem movie = [] {
        MediaItem m;
        m.duration = 60;
        m.hasVideo = true;
        return m;
    }();
    QList<QImage> thumbs;

    explicit Fixture(bool dressed = false)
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
            if (dressed) {
                c.mediaID = movie.id;
                c.effects = {EffectInstance {}, EffectInstance {}};
                if (i % 3 == 0) {
                    c.transitionIn = TransitionInstance {};
                    c.transitionIn->duration = 0.5;
                }
            }
            p.tracks[track].clips.append(c);
        }
        TimelineDropServices services;
        if (dressed) {
            p.media = {movie};
            for (int i = 0; i < 12; ++i) {
                QImage thumb(240, 136, QImage::Format_RGB32);
                thumb.fill(QColor::fromHsv(i * 30, 160, 200));
                thumbs.append(thumb);
            }
            services.thumbs = [this](const MediaItem&) { return thumbs; };
        }
        (void)model->edit(QString(), wholeDocument(), [&](Project& q) { q = p; });
        model->viewport().setPps(40);
        if (dressed)
            model->setSelection(Selection::clip(p.tracks[0].clips[3].id));
        panel = std::make_unique<TimelinePanel>(*model, Look::studio(), services);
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

Fixture& dressed()
{
    static Fixture f(true);
    return f;
}

void repaint(benchmark::State& state, Fixture& f)
{
    for (auto _ : state)
        f.paint();
}

void scrollStep(benchmark::State& state, Fixture& f)
{
    double x = 0;
    for (auto _ : state) {
        x = x > 20000 ? 0 : x + 12;
        f.model->viewport().setScrollX(x);
        // The panel repaints what the scroll invalidated, into its own backing store.
        QApplication::processEvents();
    }
}

void BM_FullRepaint(benchmark::State& state)
{
    repaint(state, fixture());
}
BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMillisecond);

void BM_ScrollStep(benchmark::State& state)
{
    scrollStep(state, fixture());
}
BENCHMARK(BM_ScrollStep)->Unit(benchmark::kMillisecond);

// Every block drawn afresh: the zoom changes between paints, so no kept picture can serve.
void BM_RepaintAfterZoom(benchmark::State& state)
{
    Fixture& f = fixture();
    bool wide = false;
    for (auto _ : state) {
        wide = !wide;
        f.model->viewport().setPps(wide ? 40.5 : 40);
        QApplication::processEvents();
    }
    f.model->viewport().setPps(40);
}
BENCHMARK(BM_RepaintAfterZoom)->Unit(benchmark::kMillisecond);

void BM_ClipBlocksRepaint(benchmark::State& state)
{
    repaint(state, dressed());
}
BENCHMARK(BM_ClipBlocksRepaint)->Unit(benchmark::kMillisecond);

void BM_ClipBlocksScrollStep(benchmark::State& state)
{
    scrollStep(state, dressed());
}
BENCHMARK(BM_ClipBlocksScrollStep)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return tx::bench::runOffscreenBenchmarks(argc, argv);
}
