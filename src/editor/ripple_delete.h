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

// Where a clip was taken out: its track (an index into the project's tracks) and its end.
struct Gap {
    int track = 0;
    double end = 0;
};

// What closed up: by how much, on which tracks (by name, in track order), and which locked tracks
// held clips linked to moving ones, which stayed where they were.
struct Closed {
    double seconds = 0;
    QStringList tracks;
    QStringList stayed;
};

// On each track of `gaps`, every clip that starts at or after the gap's end (less a millisecond)
// moves left, and so does every clip on a track the scope allows that shares a link with a moving
// clip. All move by one amount: `length` at most, and less where a moving clip would otherwise
// reach before 0 or into a clip that stays. Tracks the scope shuts out are not changed.
Closed closeUp(Project& project, const std::vector<Gap>& gaps, double length, const EditScope& scope);

// The status line after a ripple delete: "Closed up 5.00 s on Video 1 and Audio 1." and the
// locked tracks that stayed.
QString status(const Closed& closed);

} // namespace tx::RippleDelete
