// Scopes beside EditScope's own: the tracks that hold given clips, and no track at all for an edit
// of the document that no track lock stops (a new sequence, markers).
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

inline EditScope noTracks()
{
    return EditScope {[](const Track&) { return false; }};
}

} // namespace tx
