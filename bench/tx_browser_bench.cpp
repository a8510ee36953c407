// The media bin with 2,000 items at the browser's default size (330 × 600), offscreen, every item
// with a 240 × 136 thumbnail in the cache: opening the Media tab (building the view and painting
// its first frame), one scroll step of 40 points followed by the repaint it causes, and a jump of
// one page with its repaint. A frame is within budget under 16 ms.
#include "editor/clip_scope.h"
#include "editor/editor_model.h"
#include "offscreen_bench.h"
#include "ui/browser/media_bin_view.h"
#include "ui/browser/media_grid.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

using namespace tx;

struct Bin {
    std::unique_ptr<EditorModel> model;
    BrowserServices services;
    QList<QImage> thumbs;
    QImage target {330, 600, QImage::Format_ARGB32_Premultiplied};

    Bin()
    {
        model = std::make_unique<EditorModel>();
        Project p;
        for (int i = 0; i < 2000; ++i) {
            MediaItem m;
            m.name = QStringLiteral("Shot %1.mov").arg(i);
            m.duration = 3 + i % 600;
            m.hasVideo = true;
            p.media.append(m);
        }
        (void)model->edit(QString(), wholeDocument(), [&](Project& q) { q = p; });
        for (int i = 0; i < 12; ++i) {
            QImage thumb(240, 136, QImage::Format_RGB32);
            thumb.fill(QColor::fromHsv(i * 30, 160, 200));
            thumbs.append(thumb);
        }
        services.thumbs = [this](const MediaItem&) { return thumbs; };
    }
};

Bin& bin()
{
    static Bin b;
    return b;
}

std::unique_ptr<MediaBinView> openView(Bin& b)
{
    auto view = std::make_unique<MediaBinView>(*b.model, Look::studio(), b.services);
    view->resize(330, 600);
    view->show();
    QApplication::processEvents();
    return view;
}

void BM_OpenBin(benchmark::State& state)
{
    Bin& b = bin();
    for (auto _ : state) {
        std::unique_ptr<MediaBinView> view = openView(b);
        QPainter painter(&b.target);
        view->render(&painter);
    }
}
BENCHMARK(BM_OpenBin)->Unit(benchmark::kMillisecond);

void scroll(benchmark::State& state, bool page)
{
    Bin& b = bin();
    std::unique_ptr<MediaBinView> view = openView(b);
    QScrollBar* bar = view->grid()->verticalScrollBar();
    const int step = page ? bar->pageStep() : 40;
    for (auto _ : state) {
        bar->setValue(bar->value() + step >= bar->maximum() ? 0 : bar->value() + step);
        // The grid repaints what the scroll uncovered, into its own backing store.
        QApplication::processEvents();
    }
    state.counters["pageStep"] = bar->pageStep();
}

void BM_ScrollStep(benchmark::State& state)
{
    scroll(state, false);
}
BENCHMARK(BM_ScrollStep)->Unit(benchmark::kMillisecond);

void BM_ScrollPage(benchmark::State& state)
{
    scroll(state, true);
}
BENCHMARK(BM_ScrollPage)->Unit(benchmark::kMillisecond);

// The whole visible grid painted afresh, as after a change of every card.
void BM_RepaintGrid(benchmark::State& state)
{
    Bin& b = bin();
    std::unique_ptr<MediaBinView> view = openView(b);
    for (auto _ : state) {
        QPainter painter(&b.target);
        view->grid()->viewport()->render(&painter);
    }
}
BENCHMARK(BM_RepaintGrid)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return tx::bench::runOffscreenBenchmarks(argc, argv);
}
