// Caption clips and word highlights. A caption line becomes a title clip on the video track named
// "Captions"; in karaoke each word also gets a title clip on "Captions Highlight" directly above,
// masked to the box where the title renderer draws that word. Placing replaces older captions in
// the same time span; restyling gives every caption a look and rebuilds the highlights. Frame
// coordinates are pixels with the origin at the bottom left, y up. Main thread (text layout), except
// build() in lines mode and placement(), which the subtitle import runs on a worker.
#pragma once

#include "editor/edit_scope.h"
#include "model/clip.h"
#include "model/project.h"
#include "tools/captions/caption_lines.h"
#include "tools/captions/caption_style.h"

#include <QList>
#include <QRectF>
#include <QString>
#include <optional>
#include <utility>

namespace tx::Captions {

inline const QString trackName = QStringLiteral("Captions");
inline const QString highlightTrackName = QStringLiteral("Captions Highlight");
inline const QString wordPrefix = QStringLiteral("Word ");

// Maximal runs of characters that are not white space, as (UTF-16 position, length).
QList<std::pair<int, int>> wordRanges(const QString& text);
// The box of each word of the title, as the renderer lays the title out without a transform.
QList<QRectF> wordBoxes(const TitleSettings& title, SizeD frame);
MaskSettings mask(const QRectF& box, SizeD frame, double dx, double dy);
Keyframed popScale(double duration);
Clip captionClip(const Line& line, const Style& style, SizeD frame);
std::optional<int> wordIndex(const QString& clipName);
QList<Clip> highlightClips(
    const Clip& caption, const QList<std::pair<double, double>>& words, const Style& style, SizeD frame);

struct Built {
    QList<Clip> captions;
    QList<Clip> highlights;
};
Built build(const QList<Line>& lines, const Style& style, Mode mode, SizeD frame);

std::optional<int> captionTrackIndex(const Project& project);
inline const QString lockedTitle = QStringLiteral("The Captions track is locked");
inline const QString unlockMessage = QStringLiteral("Unlock it (the padlock on the track) and try again.");
// The tracks named "Captions" (video tracks), refused with lockedTitle when every one is locked.
EditScope captionScope();
// The track new captions go on (the first "Captions" track), refused with lockedTitle when locked;
// no track when there is none yet, as place() then makes one.
EditScope placingScope(const Project& project);
std::optional<int> highlightTrackIndex(const Project& project);
void place(Project& project, const QList<Clip>& captions, const QList<Clip>& highlights);
// The project's tracks before and after place(), made on any thread from a copy of the project, so
// that the main thread only swaps the finished tracks in.
struct Placement {
    QList<Track> before;
    QList<Track> after;
};
Placement placement(Project copy, const QList<Clip>& captions, const QList<Clip>& highlights);
// Gives the project the placement's tracks when its tracks are still those the placement was made
// from (then exactly what place() would leave) and returns true; false, the project untouched,
// when they changed meanwhile. Costs nothing per clip while the tracks are those of the copy.
bool swapIn(Project& project, const Placement& placement);
QList<Clip> allCaptions(const Project& project);
// Caption tracks and a highlight track that are locked are left alone.
int restyle(Project& project, const Style& style);

} // namespace tx::Captions
