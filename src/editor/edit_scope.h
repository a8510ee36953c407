// Which tracks an edit may change, decided in one place: a candidate track, never a locked one
// (unless the lock does not count, as for a value typed in the inspector or a track's own
// switches), and a hidden one only when the scope counts hidden tracks. The editor model's scoped
// edit refuses with `refusal` when the scope's candidate tracks exist and none of them may change;
// the change itself asks allows() for each track it would touch, and the model refuses a change
// that altered or removed a track the scope does not allow (tracks are matched by id, so a new
// track or a new order is no such change).
#pragma once

#include "model/project.h"

#include <QString>
#include <algorithm>
#include <functional>

namespace tx {

struct EditScope {
    // The tracks the edit is about (every track when empty), before the lock rule.
    std::function<bool(const Track&)> candidate;
    bool hiddenCount = true;
    // False when a track's lock does not stop the edit.
    bool lockCounts = true;
    // The status text of the refusal when every candidate track is locked (or hidden and not
    // counted); by default EditorModel::lockedRefusal.
    QString refusal = QStringLiteral("Track is locked.");

    bool isCandidate(const Track& track) const { return !candidate || candidate(track); }
    bool allows(const Track& track) const
    {
        return isCandidate(track) && (!lockCounts || !track.locked) && (hiddenCount || !track.hidden);
    }
    // True when the project has candidate tracks and none of them may change.
    bool shutOut(const Project& project) const
    {
        const auto& tracks = project.tracks;
        const auto test = [this](const Track& t) { return isCandidate(t); };
        const auto open = [this](const Track& t) { return allows(t); };
        return std::any_of(tracks.begin(), tracks.end(), test)
            && std::none_of(tracks.begin(), tracks.end(), open);
    }

    // Every track of that kind.
    static EditScope of(TrackKind kind, bool hiddenCount = true)
    {
        EditScope scope;
        scope.candidate = [kind](const Track& t) { return t.kind == kind; };
        scope.hiddenCount = hiddenCount;
        return scope;
    }
};

} // namespace tx
