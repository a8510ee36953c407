// The geometry of floating panels, as pure functions. Frames are reasoned about in the desktop's
// y-up space (origin at the bottom left of the main screen, y growing upwards), where the
// cascade moves each further panel of a group right and down; they are flipped to Qt's y-down
// space once, where a window is placed or read. Remembered frames are kept as rectangle text,
// "{{x, y}, {w, h}}".
#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <optional>

namespace tx::PanelGeometry {

constexpr double cascadeStep = 28; // points per panel already open in the group

// "{{x, y}, {w, h}}", numbers in the C locale, shortest form.
QString rectText(const QRectF& r);
// The numbers of the text read in order as x, y, w, h; missing or unreadable ones are 0.
QRectF rectFromText(const QString& text);
// A stored frame a window can take: four numbers, none of them infinite or not a number, a corner
// within frameReach points of the origin and a size above 0 and within frameReach; none for any
// other text (a damaged or hostile file), so that the caller falls back to its default frame.
constexpr double frameReach = 100000;
std::optional<QRectF> frameFromText(const QString& text);

// y up: a remembered frame moved for the n panels of its group already open.
QRectF cascaded(const QRectF& remembered, int n);
// y up: the frame of a panel whose top-left corner sits 20 points right of and 40 points above
// the pointer, moved for the n panels of its group already open.
QRectF besidePointer(QPointF pointer, QSizeF size, int n);
// A frame of that size centred on the screen area (either space).
QRectF centred(QSizeF size, const QRectF& screen);
// The frame moved the least distance that puts it wholly inside the area (either space); a frame
// larger than the area is first cut to the area's size, keeping its top-left corner.
QRectF keptWithin(const QRectF& frame, const QRectF& area);

// Between y up and Qt's y down, for a main screen `mainHeight` points high (its own inverse).
QRectF flipped(const QRectF& r, double mainHeight);
QPointF flipped(QPointF p, double mainHeight);

} // namespace tx::PanelGeometry
