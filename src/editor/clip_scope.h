// Scopes beside EditScope's own: the tracks that hold given clips, one track, no track at all for
// an edit of the document outside the tracks that no track lock stops (markers, media, settings),
// and the whole document for an edit that replaces the tracks as a set (switching sequences).
#pragma once

#include "editor/edit_scope.h"

#include <QSet>
#include <QUuid>
#include <algorithm>

namespace tx {

inline EditScope holdingClips(QSet<QUuid> clipIDs, bool hiddenCount = true)
{
    EditScope scope;
    scope.candidate = [ids = std::move(clipIDs)](const Track& t) {
        return std::any_of(
            t.clips.cbegin(), t.clips.cend(), [&ids](const Clip& c) { return ids.contains(c.id); });
    };
    scope.hiddenCount = hiddenCount;
    return scope;
}

// The track with that id; with lockCounts false its lock does not stop the edit.
inline EditScope onTrack(QUuid trackID, bool lockCounts = true)
{
    EditScope scope;
    scope.candidate = [trackID](const Track& t) { return t.id == trackID; };
    scope.lockCounts = lockCounts;
    return scope;
}

// No existing track may change; tracks may still be added.
inline EditScope noTracks()
{
    return EditScope {[](const Track&) { return false; }};
}

// Every unlocked track: an edit that passes over locked tracks itself and may add a track, so it is
// never refused up front.
inline EditScope unlockedTracks()
{
    return EditScope {[](const Track& t) { return !t.locked; }};
}

// Every track may change, locked or not: the active sequence's tracks replaced as a whole.
inline EditScope wholeDocument()
{
    EditScope scope;
    scope.lockCounts = false;
    return scope;
}

} // namespace tx
