/*
 * Places windows from frames given in y-up coordinates, at once or by animation. Both ways pass
 * through placement, which makes the frame sane, flips it to Qt's y-down coordinates and fits it
 * to a screen. The running animation and its target are remembered per window, so that frameOf can
 * report where a window is heading and placedByAnimation can tell whether its position came from
 * here.
 */
#include "ui/window/window_mover.h"

#include "ui/kit/screen_fit.h"
#include "ui/panels/panel_geometry.h"

#include <QApplication>
#include <QGuiApplication>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace tx {

WindowMover::WindowMover(std::function<QList<ScreenInfo>()> screens, std::function<bool()> animates)
    : screens_(std::move(screens))
    , animates_(std::move(animates))
{
}

double WindowMover::primaryBottom() const
{
    const QList<ScreenInfo> all = screens();
    // The y-up origin is the primary screen's bottom left.
    return all.isEmpty() ? 0 : all.first().frame.bottom();
}

// During an animation this gives the end position, so a caller that stores the frame doesn't keep
// a halfway one.
QRectF WindowMover::frameOf(const QWidget* window) const
{
    if (const QVariantAnimation* a = moving(window))
        return PanelGeometry::flipped(QRectF(a->endValue().toRect()), primaryBottom());
    return PanelGeometry::flipped(QRectF(window->geometry()), primaryBottom());
}

QRect WindowMover::placement(const QWidget* window, const QRectF& frame) const
{
    // A stored frame may hold any number: held to a reach int can round, past every screen.
    static constexpr double reach = 1e6;
    // Infinity and NaN become the least value, finite numbers are clamped: a width of NaN gives 1,
    // an x of 5e7 gives 1e6.
    auto held = [](double v, double least) { return std::isfinite(v) ? std::clamp(v, least, reach) : least; };
    const QRectF sane(
        held(frame.x(), -reach), held(frame.y(), -reach), held(frame.width(), 1), held(frame.height(), 1));
    // Grown to the least size first: fitted at a smaller size, the window would grow past the
    // screen's edge as Qt gives it its least.
    const QRect content
        = ScreenFit::atLeastLeast(window, PanelGeometry::flipped(sane, primaryBottom()).toRect());
    QList<QRect> areas;
    for (const ScreenInfo& s : screens())
        areas.append(s.visible.toRect());
    const QMargins around = windowsFramed() ? decoration(window) : ScreenFit::decoration(window);
    return ScreenFit::fitted(content, around, ScreenFit::areaFor(content, areas));
}

bool WindowMover::windowsFramed()
{
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

// A window not yet shown has no frame to measure, so the margins are borrowed from another
// visible, framed window; failing that, ScreenFit answers for the window itself.
QMargins WindowMover::decoration(const QWidget* window) const
{
    if (!windowsFramed())
        return {};
    auto framed = [](const QWidget* w) {
        return w->isVisible() && !w->isMinimized() && w->frameGeometry() != w->geometry();
    };
    if (window && framed(window))
        return ScreenFit::decoration(window);
    for (const QWidget* other : QApplication::topLevelWidgets())
        if (other != window && other->windowType() == Qt::Window && framed(other))
            return ScreenFit::decoration(other);
    return ScreenFit::decoration(window);
}

void WindowMover::setFrame(QWidget* window, const QRectF& frame) const
{
    // A running animation would overwrite the new geometry at its next step. Stopped before its
    // end, it doesn't emit finished, so its old target isn't applied either.
    if (QVariantAnimation* a = moving(window))
        a->stop();
    window->setGeometry(placement(window, frame));
    ScreenFit::keepInside(window);
}

QVariantAnimation* WindowMover::moving(const QWidget* window) const
{
    QVariantAnimation* a = moving_.value(window);
    return a && a->state() == QAbstractAnimation::Running ? a : nullptr;
}

// Stays true after the animation for as long as the window sits exactly on its target. The first
// call that finds it elsewhere drops the record, so moving back to the same spot later does not
// count.
bool WindowMover::placedByAnimation(const QWidget* window) const
{
    if (moving(window))
        return true;
    const auto it = animatedTo_.constFind(window);
    if (it == animatedTo_.cend())
        return false;
    if (window->geometry() == *it)
        return true;
    animatedTo_.remove(window);
    return false;
}

// The records are keyed by address, which a later window could reuse.
void WindowMover::forget(const QWidget* window)
{
    moving_.remove(window);
    animatedTo_.remove(window);
}

void WindowMover::animateFrame(QWidget* window, const QRectF& frame) const
{
    const QRect to = placement(window, frame);
    if (!animates_ || !animates_() || !window->isVisible() || window->geometry() == to) {
        setFrame(window, frame);
        return;
    }
    if (QVariantAnimation* running = moving(window))
        running->stop();
    auto* a = new QVariantAnimation(window);
    a->setDuration(animationMs);
    a->setEasingCurve(QEasingCurve::InOutQuad);
    // Starts from where the window is now, so a move redirected halfway carries on without a jump.
    a->setStartValue(window->geometry());
    a->setEndValue(to);
    QPointer<QWidget> target(window);
    QObject::connect(a, &QVariantAnimation::valueChanged, window, [target](const QVariant& v) {
        if (target)
            target->setGeometry(v.toRect());
    });
    // The last frame is set exactly, whatever the steps rounded to.
    QObject::connect(a, &QVariantAnimation::finished, window, [target, to] {
        if (target) {
            target->setGeometry(to);
            ScreenFit::keepInside(target);
        }
    });
    // Recorded before the start, because starting can already move the window and its event
    // handlers may ask about it.
    moving_.insert(window, a);
    animatedTo_.insert(window, to);
    a->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace tx
