// The carbon-fibre weave that carbon looks show in place of the brushed gradient: 8 × 8 point
// cells of alternating horizontal and vertical bars on a near-black ground. Independent of the
// look. Rendered once per size into an image and kept (the last few sizes), so repaints only blit.
#pragma once

#include <QImage>
#include <QSize>

namespace tx::Weave {

// The weave of that size (device-independent pixels); a null image for an empty size.
QImage render(QSize size);

} // namespace tx::Weave
