// The carbon-fibre weave that carbon looks show in place of the brushed gradient: 8 × 8 point
// cells of alternating horizontal and vertical bars on a near-black ground. Independent of the
// look. A size's weave is drawn once, on a worker, into one image that is kept (the last few
// sizes), so repaints only blit and a resize never stalls the interface.
#pragma once

#include <QColor>
#include <QImage>
#include <QSize>

#include <functional>

class QObject;

namespace tx::Weave {

// The ground under the bars; what a panel shows while its weave is being drawn.
QColor ground();

// The weave of that size, drawn now on the calling thread (any thread); a null image for an
// empty size. Kept for ready() when called on the main thread.
QImage render(QSize size);

// The weave of that size when it has been drawn, else a null image. Main thread.
QImage ready(QSize size);

// Draws the weave of that size on a worker unless it is ready or already being drawn; when it is
// done, `done` runs on the main thread unless `context` has been destroyed. Main thread.
void request(QSize size, QObject* context, std::function<void()> done);

} // namespace tx::Weave
