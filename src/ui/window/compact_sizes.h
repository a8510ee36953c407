// The sizes of the compact layout: the stored panel widths and split fraction, the top row's
// height and the splitter drag limits. Pure functions on points (y down). Any thread.
#pragma once

#include <QString>

namespace tx::CompactSizes {

inline const QString browserKey = QStringLiteral("tx.browserW");
inline const QString inspectorKey = QStringLiteral("tx.inspectorW");
inline const QString splitKey = QStringLiteral("tx.splitFrac");
constexpr double defaultBrowserW = 330;
constexpr double defaultInspectorW = 340;
constexpr double defaultSplitFrac = 0.48;
constexpr double timelineMin = 180; // points the timeline keeps below the top row
constexpr double topRowMin = 300; // points the top row gets while the height allows
constexpr double splitterThickness = 6;

// The top row's height in a layout `height` tall. Only when the top row is shown and the timeline
// docked does the split apply; otherwise the top row has the whole height.
double topRowHeight(double height, double splitFrac, bool topRowShown, bool timelineDocked);

// New values during a drag: the upper limit first, the lower limit last (it wins when the two
// cross). translation: points since the drag began, positive to the right or downwards.
double dragBrowser(double start, double translation, double layoutWidth);
double dragInspector(double start, double translation, double layoutWidth);
double dragSplit(double start, double translation, double layoutHeight);

} // namespace tx::CompactSizes
