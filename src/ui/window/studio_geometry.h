// The geometry of the studio arrangement as pure functions, in the desktop's y-up space (origin
// at the bottom left of the primary screen, y growing upwards, points): the default and studio
// frames of the module windows, the studio bar, the frame the main window takes on a reset or
// while an overlay shows, and the probe point of the dock-by-drop check. Frames are flipped to
// Qt's y-down space only where a window is placed or read (Workspace).
//
// A frame here is a window's own area; the window manager's decoration (title bar and borders,
// QMargins in points) lies around it. The studio arrangement tiles whole windows: the functions
// that take decorations return the area inside each tile, so that tile and decoration together lie
// inside the visible frame and no two tiles meet. Without decorations the tiles are the frames.
// Any thread.
#pragma once

#include "ui/window/module.h"

#include <QMargins>
#include <QPointF>
#include <QRectF>
#include <optional>

namespace tx::StudioGeometry {

constexpr double barHeight = 176; // the main window as the studio bar
constexpr double barGap = 4; // between the bar and the module windows below it
constexpr double upperLeast = 300; // least height of browser, viewer and inspector above the timeline
constexpr double moduleLeast = 220; // least height of a module window's own area (ModuleWindowView)
constexpr double moduleLeastWidth = 320; // least width of a module window's own area (ModuleWindowView)
constexpr double secondScreenInset = 20; // the viewer's margin on a second screen
constexpr double barLimit = 400; // a main window lower than this is the studio bar
constexpr double overlapLeast = 150; // a window reaching less far below the bar is left overlapping
constexpr double probeDrop = 12; // the probe point lies this far below a window's top edge
constexpr double dockCheckDelay = 0.45; // seconds after the last move
constexpr double frameSaveDelay = 0.3; // seconds after the last resize
constexpr double startupDelay = 0.3; // seconds before the startup layout opens

// The main window's frame when no compact frame is remembered.
QRectF fallbackCompactFrame();
// The screen area used when no screen is known.
QRectF noScreen();

// A module window's frame when none is stored or the stored one is off every screen.
QRectF defaultFrame(Module module, const QRectF& visible);
// A module's frame in studio mode: `home` is the visible frame of the home screen; `other` the
// visible frame of the first other screen, where the viewer goes when there is one. `bar` is the
// main window's decoration, `decoration` the module windows': the bar's tile takes the bar and its
// decoration, and each module's tile its frame and decoration. With decorations the timeline's tile
// is raised to hold its least height (timelineLeast) while the upper row still holds a module
// window's least (moduleLeast). The browser's and the inspector's tiles are at least a module
// window's least width (moduleLeastWidth) with its decoration wide, the viewer's takes the rest, so
// that on a narrow screen no window grows past its tile when it takes its least size.
QRectF studioFrame(Module module, const QRectF& home, const std::optional<QRectF>& other, bool mixerDocked,
    const QMargins& bar = {}, const QMargins& decoration = {});
// Whether the studio tiles on this visible frame hold the timeline's window at its least height
// with the docked mixer (timelineLeast(true)), under the bar and an upper row of module windows at
// their least; where they do not, the studio mode hides the docked mixer.
bool holdsMixer(const QRectF& visible, const QMargins& bar = {}, const QMargins& decoration = {});
// The studio bar across the top of a visible frame, its decoration inside that frame too.
QRectF studioBar(const QRectF& visible, const QMargins& decoration = {});
// A window's frame inside a tile (y up), and the tile a frame with its decoration takes.
QRectF inside(const QRectF& tile, const QMargins& decoration);
QRectF around(const QRectF& frame, const QMargins& decoration);
// The studio bar inside a window's own frame: same x and width, its top edge kept.
QRectF barInside(const QRectF& frame);
// A module window that reaches more than 150 points below the bar and meets it is shortened to
// end 4 points below the bar; none when it stays as it is.
std::optional<QRectF> belowBar(const QRectF& window, const QRectF& bar);
// The main window after "Reset Layout": 30 points inside, at most 1500 × 940.
QRectF resetFrame(const QRectF& visible);
// The main window while an overlay shows in studio mode: at most 1100 × 720 and the visible frame
// less 80 each way, centred.
QRectF overlayFrame(const QRectF& visible);
// The least height of the timeline's module window: 458, or 298 without the docked mixer.
double timelineLeast(bool mixerDocked);
// The frame raised to the timeline's least height from the same lower edge.
QRectF withTimelineLeast(const QRectF& frame, bool mixerDocked);
// The middle of a window's title bar: its horizontal middle, 12 points below its top edge.
QPointF probePoint(const QRectF& frame);

} // namespace tx::StudioGeometry
