/*
 * Paints a woven pattern by size and keeps the finished images in a short list. request() starts
 * one background job per size and gathers further callers for that size as waiters. The job itself
 * runs draw() alone; its hand-back stores the image, drops the pending entry and then calls the
 * waiters. render() goes the direct way and returns the image at once.
 */
#include "ui/kit/weave.h"

#include "platform/sys/background_job.h"
#include "ui/theme/look.h"

#include <QLinearGradient>
#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <utility>
#include <vector>

namespace tx::Weave {

namespace {

QImage draw(QSize size)
{
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(ground());
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // A cell is drawn when its start lies inside the image, so the last one may be cut off: a
    // height of 20 gives rows at 0, 8 and 16.
    for (int r = 0; 8 * r < size.height(); ++r) {
        for (int c = 0; 8 * c < size.width(); ++c) {
            // Neighbouring cells differ in the parity of r + c, which makes the bars alternate in
            // both directions.
            const bool horizontal = (r + c) % 2 == 0;
            const QRectF bar(8 * c + 0.5, 8 * r + 0.5, horizontal ? 7 : 3, horizontal ? 3 : 7);
            // The gradient runs corner to corner, from a faint light at the top left to a shadow
            // at the bottom right.
            QLinearGradient g(bar.topLeft(), bar.bottomRight());
            g.setColorAt(0, QColor(255, 255, 255, 26));
            g.setColorAt(1, QColor(0, 0, 0, 77));
            QPainterPath path;
            path.addRoundedRect(bar, 1.5, 1.5);
            p.fillPath(path, g);
        }
    }
    return img;
}

// Main thread only: the drawn sizes, newest first, and the sizes being drawn with who waits.
struct Store {
    QList<std::pair<QSize, QImage>> drawn;
    struct Waiter {
        QPointer<QObject> context;
        std::function<void()> done;
    };
    std::vector<std::pair<QSize, std::vector<Waiter>>> pending;
};

Store& store()
{
    static Store s;
    return s;
}

// The first image of a size stays. A second can arrive when render() draws a size whose background
// job is still running.
void keep(QSize size, const QImage& img)
{
    auto& drawn = store().drawn;
    for (const auto& [s, _] : drawn)
        if (s == size)
            return;
    // A handful of sizes covers a window's panels.
    drawn.prepend({size, img});
    // New images go in at the front, so the one dropped is the oldest drawn; looking an image up
    // does not renew its place.
    if (drawn.size() > 16)
        drawn.removeLast();
}

} // namespace

QColor ground()
{
    return Look::c(0x18191B);
}

QImage render(QSize size)
{
    if (size.isEmpty())
        return {};
    if (QImage img = ready(size); !img.isNull())
        return img;
    QImage img = draw(size);
    keep(size, img);
    return img;
}

QImage ready(QSize size)
{
    for (const auto& [s, img] : store().drawn)
        if (s == size)
            return img;
    return {};
}

void request(QSize size, QObject* context, std::function<void()> done)
{
    // `done` is not called when the image is already there, so a caller checks ready() itself and
    // uses request() for the wait.
    if (size.isEmpty() || !ready(size).isNull())
        return;
    auto& pending = store().pending;
    for (auto& [s, waiters] : pending)
        if (s == size) {
            waiters.push_back({context, std::move(done)});
            return;
        }
    pending.push_back({size, {{context, std::move(done)}}});
    // A background job draws; the hand-back wants nothing but the application, which outlives
    // every panel.
    BackgroundJobs::shared().run([size] { return draw(size); }, Scheduler::main(), JobGuard(),
        [size](QImage img) {
            // Stored before the waiters run, so ready() finds the image from inside their
            // callbacks.
            keep(size, img);
            auto& pending = store().pending;
            for (auto it = pending.begin(); it != pending.end(); ++it) {
                if (it->first != size)
                    continue;
                // The waiters are moved out and the entry erased before any callback runs, because
                // a callback may call request() again, which can grow this vector and invalidate
                // the iterator.
                auto waiters = std::move(it->second);
                pending.erase(it);
                for (auto& w : waiters)
                    if (w.context)
                        w.done();
                return;
            }
        });
}

} // namespace tx::Weave
