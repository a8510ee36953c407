// One track of a composition: a list of segments, each a stretch of one asset track placed at a
// composition time, or empty. Editing follows the usual rules: inserting pushes later segments
// back, scaling a range stretches what lies in it and moves what follows.
#pragma once

#include "platform/media/asset_track.h"
#include "platform/media/media_error.h"
#include "platform/media/media_time.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace tx {

class Asset;

class CompositionTrack {
public:
    struct Segment {
        TimeRange target; // composition time
        std::shared_ptr<Asset> asset; // none for an empty segment
        std::int32_t sourceTrackID = 0;
        TimeRange source; // source time of the asset track

        bool isEmpty() const { return !asset; }
        // Source seconds per composition second (1 when not scaled).
        double rate() const;
    };

    // Where a composition time comes from.
    struct SourceMapping {
        std::shared_ptr<Asset> asset;
        std::int32_t sourceTrackID = 0;
        double sourceSeconds = 0;
        double rate = 1; // source seconds per composition second
        std::size_t segment = 0; // index in segments()
    };

    CompositionTrack(std::int32_t trackID, MediaType type);

    std::int32_t trackID() const { return trackID_; }
    MediaType mediaType() const { return type_; }
    const std::vector<Segment>& segments() const { return segments_; }
    // [0, end of the last segment).
    TimeRange timeRange() const;

    // Inserts `sourceRange` of `track` at `at`: later segments move back by its length; a time past
    // the end leaves an empty segment before it. Fails (nothing changes) for a track of another
    // kind, a track whose asset is gone or a range that starts outside the source track.
    bool insertTimeRange(
        const TimeRange& sourceRange, const AssetTrack& track, MediaTime at, MediaError* error = nullptr);
    // Makes [range) last `duration`: each segment in it is stretched alike, later ones move.
    void scaleTimeRange(const TimeRange& range, MediaTime duration);
    // An empty stretch at `at`, pushing later segments back.
    void insertEmptyTimeRange(const TimeRange& range);

    // The source of a composition time; none in a gap or past the end.
    std::optional<SourceMapping> map(MediaTime t) const;
    std::optional<SourceMapping> map(double seconds) const;

private:
    void splitAt(MediaTime t);
    void insertSegment(Segment seg, MediaTime at);

    std::int32_t trackID_;
    MediaType type_;
    std::vector<Segment> segments_;
};

} // namespace tx
