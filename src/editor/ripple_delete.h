// Closing up after a ripple delete: the clips after the removed one move left by its length, and
// every clip linked to a clip that moves moves with it, so picture and sound stay in sync. Pure
// functions of a project value; the editor model's deleteSelected calls them inside its edit.
// Times are timeline seconds.
#pragma once

#include "editor/edit_scope.h"
#include "model/project.h"

#include <QStringList>
#include <vector>

namespace tx::RippleDelete {

// Where a clip was taken out: its track (an index into the project's tracks) and the span it left.
struct Gap {
    int track = 0;
    double start = 0;
    double end = 0;
};

// What closed up: by how much, on which tracks (by name, in track order), which locked tracks
// held clips linked to moving ones, which stayed where they were, and which other tracks the edit
// could have changed hold clips at or after the start of the removed span, inside it included,
// that did not move (they are out of step with what moved from there on).
struct Closed {
    double seconds = 0;
    QStringList tracks;
    QStringList stayed;
    QStringList left;
};

// On each track of `gaps`, every clip that starts at or after the gap's end (less a millisecond)
// moves left, and so does every clip on a track the scope allows that shares a link with a moving
// clip. All move by one amount: `length` at most, and less where a moving clip would otherwise
// reach before 0 or into a clip that stays. Tracks the scope shuts out are not changed. Once
// something moved, every other track the scope allows that holds a clip reaching past the earliest
// gap's start (a clip inside the removed span too) is named in `left`.
Closed closeUp(Project& project, const std::vector<Gap>& gaps, double length, const EditScope& scope);

// The status line after a ripple delete: "Closed up 5.00 s on Video 1 and Audio 1.", the other
// tracks whose later clips stayed ("Video 2 and Audio 2 stayed where they were.") and the locked
// tracks that stayed.
QString status(const Closed& closed);

} // namespace tx::RippleDelete
