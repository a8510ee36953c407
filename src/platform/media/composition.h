// A mutable composition: tracks of segments taken from assets (see CompositionTrack). Built on one
// thread, then shared read-only (copy it to edit while others read it).
#pragma once

#include "platform/media/composition_track.h"

#include <memory>
#include <vector>

namespace tx {

class Composition {
public:
    Composition() = default;

    // A new empty track. preferredTrackID 0 (or one already taken) gets a fresh identifier.
    CompositionTrack* addMutableTrack(MediaType type, std::int32_t preferredTrackID = 0);
    void removeTrack(std::int32_t trackID);

    const std::vector<std::unique_ptr<CompositionTrack>>& trackList() const { return tracks_; }
    std::vector<const CompositionTrack*> tracks(MediaType type) const;
    const CompositionTrack* track(std::int32_t trackID) const;
    CompositionTrack* mutableTrack(std::int32_t trackID);

    // End of the longest track.
    MediaTime duration() const;

    std::shared_ptr<Composition> copy() const;

private:
    std::vector<std::unique_ptr<CompositionTrack>> tracks_;
    std::int32_t nextID_ = 1;
};

} // namespace tx
