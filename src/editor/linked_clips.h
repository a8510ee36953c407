// Keeping a picture and its linked sound together through the edits that cut clips the user did not
// touch. Whatever cuts back or removes a picture (a clip of a video track) cuts its linked clips on
// unlocked tracks the same way: the same stretch of time comes out of each, so no sound plays under
// a picture it does not belong to and no picture loses its sound. A sound cut by other sound (an
// L-cut dragged under the next picture) leaves its picture whole. A sound that follows its picture
// never lands on other sound. Which partners follow a gesture, and where each lands, is decided
// here once for every gesture that carries them (move, duplicate, trim, and the drag's preview of a
// move). Pure functions of a project value; the editor model calls them inside its edits. Times
// are timeline seconds.
#pragma once

#include "model/project.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>
#include <optional>

namespace tx::LinkedClips {

// A stretch of time overlap resolution took from a linked clip of a video track.
struct Taken {
    int track = 0; // where the clip was
    QUuid clip; // the clip (a piece before the stretch keeps its id)
    QUuid link;
    double from = 0;
    double to = 0;
    std::optional<QUuid> tail; // the piece after the stretch, when the clip was cut in two
};

// How a clip fared when [from, to) was taken out of it.
enum class Outcome { untouched, cut, removed, split };

// Appends to `out` what is left of `c` once [from, to) is taken out of it: `c` itself when they
// overlap by no more than the same instant (kSameInstant), else the piece before (keeping c's id,
// however short) and the piece after (a new id and nothing leading in when there is a piece before
// too). A clip that starts or ends within `slack` of the stretch's edge has no piece on that side.
// Sets *tail to the id of the piece after when the clip was cut in two.
Outcome takeOut(const Clip& c, double from, double to, double slack, QList<Clip>& out, QUuid* tail = nullptr);

// Takes each stretch out of the clips that share its link on the unlocked tracks, other than the
// clips of `spared` (the edit's own clips, which it places itself). Where a partner is cut in two,
// its piece after the stretch and the picture's are linked to each other under a new link, so
// every pair stays a pair. Tracks without such a clip keep their lists shared.
void cutPartners(Project& project, const QList<Taken>& taken, const QSet<QUuid>& spared);

// Index of the first clip of the track carrying the link, other than `except`; -1 when none.
int firstLinked(const Track& track, const QUuid& link, const QUuid& except);

// Puts the sound clip at `i` of track `t`, already at its new time, where it covers no other sound:
// its own track when that is free over its span, else the next free audio track below it (going
// round), else a new audio track at the bottom. Returns the index of the track it went on.
int settleSound(Project& project, int t, int i);

// The gestures that carry a clip's linked partners along.
enum class Gesture { move, duplicate, trim };

// A partner that follows its clip through a gesture: its track and the partner as it was.
struct Follower {
    int track = 0;
    Clip clip;
};

// The partners that follow `clip` through `gesture`, in track order: on each unlocked track, the
// first clip other than `clip` that carries its link (at most one a track, whatever the track's
// kind). A trim takes only a partner that lines up with the clip (start and length each the same
// instant as the clip's): a partner cut to a span of its own keeps it.
QList<Follower> followers(const Project& project, const Clip& clip, Gesture gesture);

// Puts a follower down at its new timing on track `t`: in place of the clip of its id there, or
// as a new clip when there is none (a copy). A picture makes room where it lands
// (EditorModel::makeRoom, sparing the clips of `spared`); a sound goes where no other sound lies
// (settleSound). Returns the sentence for the status line when a sound went on another track,
// else an empty text.
QString land(Project& project, int t, const Clip& partner, const QSet<QUuid>& spared);

} // namespace tx::LinkedClips
