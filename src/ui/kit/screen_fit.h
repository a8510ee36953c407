// Keeping a top-level window whole inside a screen's available area, the window manager's
// decoration included. Qt places a window by its content rectangle; the window manager then adds
// a title bar and borders around it, so content placed flush with an edge of the available area
// leaves its frame hanging past it (a title bar above the screen, a bottom border under the
// dock). Every placement of a window the program opens or moves goes through fitted(); keepInside()
// fits it again once the window manager has framed it and its real decoration is known.
// fitted() and areaFor() are pure; the rest reads widgets and screens: main thread only.
#pragma once

#include <QList>
#include <QMargins>
#include <QRect>
#include <functional>

class QWidget;

namespace tx::ScreenFit {

// The decoration assumed while a window's own is unknown: larger than the title bars and borders
// common window managers draw, so the real frame fits wherever the assumed one does.
inline constexpr QMargins assumedDecoration {8, 40, 8, 8};

// The content rectangle moved the least distance that puts it, grown by the decoration, wholly
// inside the available area; content whose frame is larger than the area is first cut to fit,
// keeping its top-left corner. An empty area leaves the content as it is.
QRect fitted(const QRect& content, const QMargins& decoration, const QRect& available);

// Of the areas, the one holding the content's centre, else the one it covers most, else the
// first; an empty rectangle when there are none.
QRect areaFor(const QRect& content, const QList<QRect>& areas);

// The decoration around a window's content: its measured frame once the window has been framed,
// else none on a platform without a window manager (offscreen, minimal) and the assumed one
// elsewhere.
QMargins decoration(const QWidget* window);

// The least size Qt lets the window take, each way: the minimum set on it, else the least its
// layout needs. A frame is grown to it before it is fitted, or Qt would grow the fitted frame
// past the screen's edge when it takes the size.
QSize leastSize(const QWidget* window);
// The content grown to the window's least size, keeping its top-left corner.
QRect atLeastLeast(const QWidget* window, const QRect& content);

// Whether a window manager frames and places the program's windows (not offscreen or minimal,
// whose screens are no user's).
bool framesWindows();

// The screens' available areas, the primary one first.
QList<QRect> availableAreas();

// The content rectangle fitted into the available area of the screen it belongs on.
QRect fittedOnScreen(const QWidget* window, const QRect& content);

// Fits the shown window again when the window manager reports its frame (its first moves and
// resizes after showing, until the decoration is measured); a window already framed is fitted
// now. The watch ends by itself and with the window.
void keepInside(QWidget* window);
// Calls `framed` with the measured decoration once the window manager has framed the window
// (at once when it already has), then fits it as keepInside() does; on a platform without a
// window manager, neither. The watch ends by itself and with the window.
void whenFramed(QWidget* window, std::function<void(const QMargins& decoration)> framed);

} // namespace tx::ScreenFit
