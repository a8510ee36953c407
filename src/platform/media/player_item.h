// What the player plays: an item's duration, its picture (a PlayerVideoSource over the video
// composition and its custom compositor) and its sound (one PlayerAudioLane per audio-mix lane).
// Made on the main thread; its error is set by the player, on the main thread, when composing
// fails.
#pragma once

#include "platform/media/audio_mix_input_parameters.h"
#include "platform/media/media_error.h"

#include <memory>
#include <optional>
#include <vector>

namespace tx {

class Composition;
class PlayerAudioLane;
class PlayerVideoSource;
struct AudioMix;
struct VideoComposition;

class PlayerItem {
public:
    enum class Status { readyToPlay, failed };

    PlayerItem(double duration, std::shared_ptr<PlayerVideoSource> video,
        std::vector<std::shared_ptr<PlayerAudioLane>> audioLanes);
    // The item of a composition: its picture drawn through `videoComposition` and its custom
    // compositor (no picture without one), its sound through `audioMix` (each lane with its
    // volume and processing tap), decoded ahead in real-time mode. `audioTimePitchAlgorithm` is
    // the item's own choice for lanes whose mix parameters name none (spectral when absent).
    // `undrawnTrackIDs`: video tracks the compositor never reads (a base that only makes every
    // frame a request), which are not decoded.
    static std::shared_ptr<PlayerItem> make(std::shared_ptr<const Composition> composition,
        const std::optional<VideoComposition>& videoComposition, const std::optional<AudioMix>& audioMix,
        std::optional<TimePitchAlgorithm> audioTimePitchAlgorithm = std::nullopt,
        const std::vector<std::int32_t>& undrawnTrackIDs = {});
    // An item that cannot play, e.g. because its media could not be opened.
    static std::shared_ptr<PlayerItem> failed(MediaError error, double duration = 0.0);

    double duration() const { return duration_; }
    const std::shared_ptr<PlayerVideoSource>& video() const { return video_; }
    const std::vector<std::shared_ptr<PlayerAudioLane>>& audioLanes() const { return lanes_; }

    Status status() const { return error_ ? Status::failed : Status::readyToPlay; }
    const std::optional<MediaError>& error() const { return error_; }
    // Keeps the first error: later ones are consequences of it.
    void setError(MediaError error);

private:
    double duration_;
    std::shared_ptr<PlayerVideoSource> video_;
    std::vector<std::shared_ptr<PlayerAudioLane>> lanes_;
    std::optional<MediaError> error_;
    std::shared_ptr<const Composition> composition_; // kept alive for the sources
};

} // namespace tx
