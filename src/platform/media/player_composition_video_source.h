// The player's picture of a composition: frames drawn through the video composition and its
// custom compositor (VideoCompositionRenderer). Gathering a frame's decoded sources may wait on
// the tracks' read-ahead, so requests are handed to a worker thread of this source and never wait
// on the caller's (main) thread. Completions run on a worker or the compositor's thread. Each track
// decodes ahead within PlayerReadAhead's byte budget. The key frames of the media drawn are read
// from their files' indexes on the decoding pool the first time a sync time is asked for there.
#pragma once

#include "platform/media/player_video_source.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace tx {

class Composition;
struct VideoComposition;

class PlayerCompositionVideoSource final : public PlayerVideoSource {
public:
    // `lanes`: frames in flight at once; 0 picks defaultLanes(). `undrawnTrackIDs`: tracks the
    // compositor never reads, which are not decoded (see VideoCompositionRenderer).
    PlayerCompositionVideoSource(std::shared_ptr<const Composition> composition,
        const VideoComposition& videoComposition, int lanes = 0,
        const std::vector<std::int32_t>& undrawnTrackIDs = {});
    ~PlayerCompositionVideoSource() override;

    // Frames in flight for a machine: 2 up to 8 physical cores, 3 for 9 to 11, 4 from 12. Physical
    // 0 (unknown) takes half the logical processors, or none below 4 of them.
    static int lanesFor(int physicalCores, int logicalCores);
    // lanesFor() for the processors this process may use (its affinity mask, usableProcessors()),
    // not the whole machine: of its `machinePhysicalCores` (0: unknown), the share the mask leaves
    // of the machine's logical processors.
    static int defaultLanes(int machinePhysicalCores = 0);

    double frameDuration() const override;
    int maxInFlight() const override;
    void request(double time, Completion done) override;
    void cancelAll() override;
    // A frame after a key frame of the one medium decoded at `time` (none where several are, or in
    // a gap), once that medium's key frames have been read.
    std::optional<double> syncTimeAtOrBefore(double time) const override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace tx
