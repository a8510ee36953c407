/*
 * Builds what the player plays from a composition. make() wraps the video composition in a frame
 * source and each audio-mix lane in a MixLane, then hands both to the constructor with the
 * composition's duration. Failure travels as an item too: failed() returns one without picture or
 * sound whose error is set, so callers check status() rather than a null pointer.
 */
#include "platform/media/player_item.h"

#include "platform/media/audio_lane_renderer.h"
#include "platform/media/audio_mix.h"
#include "platform/media/audio_mix_renderer.h"
#include "platform/media/composition.h"
#include "platform/media/player_audio_lane.h"
#include "platform/media/player_audio_renderer.h"
#include "platform/media/player_composition_video_source.h"
#include "platform/media/player_video_source.h"
#include "platform/media/video_composition.h"

#include <algorithm>
#include <cmath>

namespace tx {

// An infinite or NaN duration becomes 0, as does a negative one, so clamping a time to [0,
// duration] stays valid.
PlayerItem::PlayerItem(double duration, std::shared_ptr<PlayerVideoSource> video,
    std::vector<std::shared_ptr<PlayerAudioLane>> audioLanes)
    : duration_(std::isfinite(duration) ? std::max(0.0, duration) : 0.0)
    , video_(std::move(video))
    , lanes_(std::move(audioLanes))
{
}

namespace {
// One audio-mix lane as the player's render thread pulls it.
class MixLane final : public PlayerAudioLane {
public:
    explicit MixLane(std::shared_ptr<AudioLaneRenderer> lane)
        : lane_(std::move(lane))
    {
    }
    void seek(double time) override { lane_->seek(time); }
    bool primed() const override { return lane_->primed(); }
    bool render(float* const* channels, int frames, double time) override
    {
        return lane_->render(channels, frames, time);
    }

private:
    std::shared_ptr<AudioLaneRenderer> lane_;
};
} // namespace

std::shared_ptr<PlayerItem> PlayerItem::make(std::shared_ptr<const Composition> composition,
    const std::optional<VideoComposition>& videoComposition, const std::optional<AudioMix>& audioMix,
    std::optional<TimePitchAlgorithm> audioTimePitchAlgorithm,
    const std::vector<std::int32_t>& undrawnTrackIDs)
{
    if (!composition)
        return failed(MediaError::make(MediaError::invalidArgument, "There is nothing to play."));
    std::shared_ptr<PlayerVideoSource> video;
    // The source gets its own reference to the composition; passing 0 lets it choose the number of
    // frames in flight.
    if (videoComposition)
        video = std::make_shared<PlayerCompositionVideoSource>(
            composition, *videoComposition, 0, undrawnTrackIDs);
    AudioMixRenderer mix(*composition, audioMix, AudioLaneDecoder::Mode::realTime, audioTimePitchAlgorithm);
    // Prepared for the block size the render thread asks of each render() call, so the two must
    // change together.
    mix.prepare(PlayerAudioRenderer::kBlockFrames);
    std::vector<std::shared_ptr<PlayerAudioLane>> lanes;
    // The mix renderer is local to this call; each MixLane shares ownership of its lane and so
    // keeps it alive afterwards.
    for (const auto& lane : mix.lanes())
        lanes.push_back(std::make_shared<MixLane>(lane));
    auto item
        = std::make_shared<PlayerItem>(composition->duration().seconds(), std::move(video), std::move(lanes));
    // Moved only now, because the duration was still read through this pointer above.
    item->composition_ = std::move(composition);
    return item;
}

std::shared_ptr<PlayerItem> PlayerItem::failed(MediaError error, double duration)
{
    auto item
        = std::make_shared<PlayerItem>(duration, nullptr, std::vector<std::shared_ptr<PlayerAudioLane>> {});
    item->setError(std::move(error));
    return item;
}

void PlayerItem::setError(MediaError error)
{
    // Nothing clears the error, so an item that has failed stays failed.
    if (!error_)
        error_ = std::move(error);
}

} // namespace tx
