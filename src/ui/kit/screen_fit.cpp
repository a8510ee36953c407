#include "ui/kit/screen_fit.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <optional>

namespace tx::ScreenFit {

QRect fitted(const QRect& content, const QMargins& decoration, const QRect& available)
{
    if (available.isEmpty())
        return content;
    const QRect room = available.marginsRemoved(decoration);
    QRect out = content;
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
    if (frame == content)
        return std::nullopt;
    return QMargins(content.left() - frame.left(), content.top() - frame.top(),
        frame.right() - content.right(), frame.bottom() - content.bottom());
}

// Watches one window until its decoration is measured, then fits it once and goes.
class FrameWatch : public QObject {
public:
    explicit FrameWatch(QWidget* window)
        : QObject(window)
        , window_(window)
    {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type t = event->type();
        if (watched == window_ && (t == QEvent::Move || t == QEvent::Resize || t == QEvent::Show)
            && measuredDecoration(window_)) {
            QWidget* window = window_;
            window->removeEventFilter(this);
            deleteLater();
            const QRect kept = fittedOnScreen(window, window->geometry());
            if (kept != window->geometry())
                window->setGeometry(kept);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QWidget> window_;
};

} // namespace

QMargins decoration(const QWidget* window)
{
    if (const std::optional<QMargins> measured = measuredDecoration(window))
        return *measured;
    return platformFramesWindows() ? assumedDecoration : QMargins();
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
    return fitted(content, decoration(window), areaFor(content, availableAreas()));
}

void keepInside(QWidget* window)
{
    if (!window || !platformFramesWindows())
        return;
    if (measuredDecoration(window)) {
        const QRect kept = fittedOnScreen(window, window->geometry());
        if (kept != window->geometry())
            window->setGeometry(kept);
        return;
    }
    for (QObject* child : window->children())
        if (dynamic_cast<FrameWatch*>(child))
            return;
    new FrameWatch(window);
}

} // namespace tx::ScreenFit
