/*
 * Computes where a window may stand and applies it once its frame is known. fittedOnScreen() grows
 * the content to the window's least size, picks a screen with areaFor() and lets fitted() cut and
 * move it. keepInside() and whenFramed() do this at once for a framed window; otherwise a
 * FrameWatch filters the window's events until the frame can be measured, runs its callbacks and
 * fits the window a last time.
 */
#include "ui/kit/screen_fit.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <optional>
#include <vector>

namespace tx::ScreenFit {

QRect fitted(const QRect& content, const QMargins& decoration, const QRect& available)
{
    if (available.isEmpty())
        return content;
    // The content may occupy only what the decoration leaves. An area of 1920 × 1080 at (0, 0)
    // with margins 8, 40, 8, 8 leaves 1904 × 1032 at (8, 40), so content at (0, 0) moves to (8,
    // 40).
    const QRect room = available.marginsRemoved(decoration);
    QRect out = content;
    // Cutting comes before moving, since no move can fit content larger than the room. The floor
    // of 1 keeps the size positive when the decoration is larger than the area.
    out.setWidth(std::max(1, std::min(out.width(), room.width())));
    out.setHeight(std::max(1, std::min(out.height(), room.height())));
    // The far edges first, the near ones last: they win when the frame cannot fit whole.
    if (out.right() > room.right())
        out.moveRight(room.right());
    if (out.bottom() > room.bottom())
        out.moveBottom(room.bottom());
    if (out.left() < room.left())
        out.moveLeft(room.left());
    if (out.top() < room.top())
        out.moveTop(room.top());
    return out;
}

QRect areaFor(const QRect& content, const QList<QRect>& areas)
{
    if (areas.isEmpty())
        return {};
    for (const QRect& a : areas)
        if (a.contains(content.center()))
            return a;
    QRect best = areas.first();
    qint64 most = 0;
    for (const QRect& a : areas) {
        const QRect common = a.intersected(content);
        // Widened to 64 bits before multiplying, so large rectangles cannot overflow an int. Only
        // a strictly larger overlap replaces the best, so a tie keeps the earlier area.
        const qint64 size = qint64(common.width()) * common.height();
        if (!common.isEmpty() && size > most) {
            most = size;
            best = a;
        }
    }
    return best;
}

namespace {

bool platformFramesWindows()
{
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

std::optional<QMargins> measuredDecoration(const QWidget* window)
{
    if (!window || !window->isVisible())
        return std::nullopt;
    const QRect frame = window->frameGeometry();
    const QRect content = window->geometry();
    // Equal rectangles count as not framed yet, so a window that is shown but has no border also
    // reads as unmeasured.
    if (frame == content)
        return std::nullopt;
    // QRect's right() and bottom() name the last pixel inside, but the offset is the same in both
    // rectangles and cancels out.
    return QMargins(content.left() - frame.left(), content.top() - frame.top(),
        frame.right() - content.right(), frame.bottom() - content.bottom());
}

void fitNow(QWidget* window)
{
    const QRect kept = fittedOnScreen(window, window->geometry());
    // Setting the geometry only on a difference spares a window that already fits another move or
    // resize.
    if (kept != window->geometry())
        window->setGeometry(kept);
}

// Watches one window until its decoration is measured, then calls its callbacks, fits it once and
// goes.
class FrameWatch : public QObject {
public:
    // The window is the parent, so the watch is destroyed with it if no frame is ever measured.
    explicit FrameWatch(QWidget* window)
        : QObject(window)
        , window_(window)
    {
        window->installEventFilter(this);
    }

    void add(std::function<void(const QMargins&)> framed) { framed_.push_back(std::move(framed)); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The window manager may frame the window without moving it (where it was asked to
        // place it): its first paint or activation after that tells too.
        const QEvent::Type t = event->type();
        if (watched == window_
            && (t == QEvent::Move || t == QEvent::Resize || t == QEvent::Show || t == QEvent::Paint
                || t == QEvent::WindowActivate || t == QEvent::ActivationChange)) {
            if (const std::optional<QMargins> measured = measuredDecoration(window_)) {
                QWidget* window = window_;
                // The filter goes first: the callbacks and fitNow() can move or resize the window,
                // and those events would otherwise enter this branch again. deleteLater() rather
                // than delete, because this object's own method is still running and framed_ is
                // read below.
                window->removeEventFilter(this);
                deleteLater();
                for (const auto& framed : framed_)
                    framed(*measured);
                // Fitting comes after the callbacks, so a geometry they set is fitted too.
                fitNow(window);
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QWidget> window_;
    std::vector<std::function<void(const QMargins&)>> framed_;
};

FrameWatch* watchOf(QWidget* window)
{
    // One watch serves a window however often it is asked for, so its callbacks share a single
    // final fit. FrameWatch has no Q_OBJECT, hence dynamic_cast instead of qobject_cast.
    for (QObject* child : window->children())
        if (auto* watch = dynamic_cast<FrameWatch*>(child))
            return watch;
    return new FrameWatch(window);
}

} // namespace

bool framesWindows()
{
    return platformFramesWindows();
}

QMargins decoration(const QWidget* window)
{
    if (const std::optional<QMargins> measured = measuredDecoration(window))
        return *measured;
    return platformFramesWindows() ? assumedDecoration : QMargins();
}

QSize leastSize(const QWidget* window)
{
    if (!window)
        return {};
    // A minimum set on the window wins, each way; where none is set, its layout's least, which is
    // the window's minimum once the layout first runs (before it shows, not yet).
    const QSize own = window->minimumSize();
    const QSize layout = window->minimumSizeHint();
    // Each way is decided alone: a set minimum of 0 × 300 with a layout hint of 400 × 250 gives
    // 400 × 300. Without a layout the hint is -1 each way, which becomes 0.
    return {own.width() > 0 ? own.width() : std::max(0, layout.width()),
        own.height() > 0 ? own.height() : std::max(0, layout.height())};
}

QRect atLeastLeast(const QWidget* window, const QRect& content)
{
    return QRect(content.topLeft(), content.size().expandedTo(leastSize(window)));
}

QList<QRect> availableAreas()
{
    QList<QRect> out;
    QScreen* primary = QGuiApplication::primaryScreen();
    if (primary)
        out.append(primary->availableGeometry());
    for (QScreen* s : QGuiApplication::screens())
        if (s != primary)
            out.append(s->availableGeometry());
    return out;
}

QRect fittedOnScreen(const QWidget* window, const QRect& content)
{
    const QRect grown = atLeastLeast(window, content);
    // The grown rectangle also picks the screen, because growing shifts the centre that areaFor()
    // tests.
    return fitted(grown, decoration(window), areaFor(grown, availableAreas()));
}

void keepInside(QWidget* window)
{
    if (!window || !platformFramesWindows())
        return;
    if (measuredDecoration(window)) {
        fitNow(window);
        return;
    }
    (void)watchOf(window);
}

void whenFramed(QWidget* window, std::function<void(const QMargins& decoration)> framed)
{
    if (!window || !platformFramesWindows())
        return;
    if (const std::optional<QMargins> measured = measuredDecoration(window)) {
        framed(*measured);
        fitNow(window);
        return;
    }
    watchOf(window)->add(std::move(framed));
}

} // namespace tx::ScreenFit
