// The sizes of the compact layout: the stored panel widths and split fraction, the top row's
// height and the splitter drag limits. Pure functions on points (y down), any thread; held()
// reads and writes the store, main thread only.
#pragma once

#include <QString>

namespace tx {
class Defaults;
}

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
constexpr double browserLeast = 220; // the narrowest browser and inspector the splits allow
constexpr double inspectorLeast = 260;
constexpr double browserMostShare = 0.45; // the widest, as a share of the layout's width
constexpr double inspectorMostShare = 0.5;

// The stored sizes, whatever the store holds, held to their controls' reach on a screen
// `screenWidth` points wide: the browser and inspector between their least width and the screen's,
// the split fraction within 0…1, a non-finite value at its default. The store is left holding
// these values (held values written back); the layout then draws them within the drag limits.
struct Stored {
    double browserW = defaultBrowserW;
    double inspectorW = defaultInspectorW;
    double splitFrac = defaultSplitFrac;
};
Stored held(Defaults& defaults, double screenWidth);

// The width a stored one is drawn at in a layout `layoutWidth` wide: within the drag's limits, so
// that the viewer between them keeps a visible width.
double shownBrowser(double stored, double layoutWidth);
double shownInspector(double stored, double layoutWidth);

// The top row's height in a layout `height` tall. Only when the top row is shown and the timeline
// docked does the split apply; otherwise the top row has the whole height. The timeline keeps
// timelineLeast below it (its docked mixer's strips and a track's lane need more than the
// least of all).
double topRowHeight(double height, double splitFrac, bool topRowShown, bool timelineDocked,
    double timelineLeast = timelineMin);

// The top row's height while no split is stored (a first start): the default share where the
// timeline below it then gets `timelineWanted` (three of its tracks and its docked mixer whole),
// else less, down to the least of topRowHeight(), so that the timeline gets what it wants.
double firstTopRow(double height, double timelineWanted, bool topRowShown, bool timelineDocked,
    double timelineLeast = timelineMin);
// Whether a layout `height` tall holds the top row at its least (topRowMin) over a timeline
// `timelineWanted` tall.
bool holdsTimeline(double height, double timelineWanted);

// New values during a drag: the upper limit first, the lower limit last (it wins when the two
// cross). translation: points since the drag began, positive to the right or downwards.
double dragBrowser(double start, double translation, double layoutWidth);
double dragInspector(double start, double translation, double layoutWidth);
double dragSplit(double start, double translation, double layoutHeight);

} // namespace tx::CompactSizes
