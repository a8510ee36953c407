// Window frames in the desktop's y-up space, and the animated moves of the studio arrangement.
// A frame is a window's rectangle without the window manager's decoration; it is flipped to Qt's
// y-down space here only, against the bottom of the first screen the screens function lists, and
// placed so that the window with its decoration stays inside its screen's visible area.
//
// Owned by the studio arrangement. Main thread only.
#pragma once

#include "ui/window/screen_info.h"

#include <QHash>
#include <QList>
#include <QMargins>
#include <QPointer>
#include <QRect>
#include <QVariantAnimation>
#include <functional>

class QWidget;

namespace tx {

class WindowMover {
public:
    // Length of an animated move or size change.
    static constexpr int animationMs = 200;

    // screens: primary first. animates: whether moves are animated now; null: never.
    WindowMover(std::function<QList<ScreenInfo>()> screens, std::function<bool()> animates);

    QList<ScreenInfo> screens() const { return screens_(); }
    // The primary screen's bottom in Qt's space: the y-up origin.
    double primaryBottom() const;

    // A window's frame in y-up space (where a move under way ends), and placing one there at once
    // or, where animation is on, as an animated move whose last frame is exact.
    QRectF frameOf(const QWidget* window) const;
    void setFrame(QWidget* window, const QRectF& frame) const;
    void animateFrame(QWidget* window, const QRectF& frame) const;
    // The animated move of a window under way, or null.
    QVariantAnimation* moving(const QWidget* window) const;
    // Whether a move or size change of this window is one of the animated placements.
    bool placedByAnimation(const QWidget* window) const;
    // The window is going away: its moves are no longer tracked.
    void forget(const QWidget* window);
    // The decoration the window manager puts around a window: its own once framed, else that of
    // another framed window of the program (the same window manager frames both alike), else
    // ScreenFit's assumed one; none on a platform without a window manager (offscreen, minimal),
    // whatever margins it reports. A null window: a window not made yet.
    QMargins decoration(const QWidget* window) const;
    // Whether a window manager frames the program's windows.
    static bool windowsFramed();

private:
    // The frame in Qt's space, fitted with the window's decoration into its screen's visible area.
    QRect placement(const QWidget* window, const QRectF& frame) const;

    std::function<QList<ScreenInfo>()> screens_;
    std::function<bool()> animates_;
    mutable QHash<const QWidget*, QPointer<QVariantAnimation>> moving_;
    // Where an animated move ended, while the window stays there: the window system's late move
    // events for it are the arrangement's own placement, not the user's.
    mutable QHash<const QWidget*, QRect> animatedTo_;
};

} // namespace tx
