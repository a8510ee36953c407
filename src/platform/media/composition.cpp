/*
 * Holds a composition's tracks in the order they were added and finds them by a linear scan over
 * their identifiers. Each track is owned through a unique_ptr, so a pointer handed out stays good
 * while other tracks are added or removed, and dangles once its own track goes.
 */
#include "platform/media/composition.h"

#include <algorithm>

namespace tx {

CompositionTrack* Composition::addMutableTrack(MediaType type, std::int32_t preferredTrackID)
{
    std::int32_t id = preferredTrackID;
    if (id <= 0 || track(id))
        id = nextID_;
    while (track(id))
        ++id;
    // Stays above the identifiers handed out so far: after a preferred 7 the next fresh one is 8,
    // even when track 7 has been removed.
    nextID_ = std::max(nextID_, id + 1);
    tracks_.push_back(std::make_unique<CompositionTrack>(id, type));
    return tracks_.back().get();
}

void Composition::removeTrack(std::int32_t trackID)
{
    std::erase_if(tracks_, [&](const auto& t) { return t->trackID() == trackID; });
}

std::vector<const CompositionTrack*> Composition::tracks(MediaType type) const
{
    std::vector<const CompositionTrack*> out;
    for (const auto& t : tracks_)
        if (t->mediaType() == type)
            out.push_back(t.get());
    return out;
}

const CompositionTrack* Composition::track(std::int32_t trackID) const
{
    for (const auto& t : tracks_)
        if (t->trackID() == trackID)
            return t.get();
    return nullptr;
}

CompositionTrack* Composition::mutableTrack(std::int32_t trackID)
{
    for (auto& t : tracks_)
        if (t->trackID() == trackID)
            return t.get();
    return nullptr;
}

MediaTime Composition::duration() const
{
    MediaTime d = MediaTime::zero();
    for (const auto& t : tracks_) {
        const MediaTime e = t->timeRange().end();
        if (e > d)
            d = e;
    }
    return d;
}

std::shared_ptr<Composition> Composition::copy() const
{
    auto c = std::make_shared<Composition>();
    // Copies the segment list; the assets in it are shared with the original.
    for (const auto& t : tracks_)
        c->tracks_.push_back(std::make_unique<CompositionTrack>(*t));
    c->nextID_ = nextID_;
    return c;
}

} // namespace tx
