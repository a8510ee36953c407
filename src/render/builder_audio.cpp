#include "render/builder_audio.h"

#include "audio/audio_taps.h"
#include "audio/tap_context.h"
#include "model/project.h"
#include "platform/media/asset_track.h"
#include "platform/media/audio_mix.h"
#include "platform/media/composition.h"
#include "platform/media/composition_track.h"

#include <algorithm>

namespace tx {

BuilderAudio::BuilderAudio(Composition& composition, const QUuid& trackID)
    : composition_(composition)
    , trackID_(trackID)
{
}

void BuilderAudio::countPitch(const Clip& clip, std::size_t position)
{
    if (!clip.hasSpeedChange())
        return;
    Lane& lane = lanes_[position % 2];
    ++(clip.keepPitch.value_or(true) ? lane.keep : lane.vari);
}

void BuilderAudio::place(const Clip& clip, std::size_t position, const std::vector<Builder::Piece>& pieces,
    double extra, const AssetTrack& source)
{
    const int index = int(position % 2);
    // Lanes are made in order: a first sound at an odd position makes both, lane 0 stays empty.
    while (made_ <= index) {
        CompositionTrack* made = composition_.addMutableTrack(MediaType::audio);
        if (!made)
            return;
        lanes_[made_++].track = made;
    }
    Lane& lane = lanes_[index];
    Builder::insert(pieces, source, *lane.track, clip.start);
    lane.sound = true;
    lane.segments.push_back(AudioSegment {clip.id, trackID_, clip.start, clip.end() + extra});

    // Around a constant level of 1: the fade in under the incoming transition (not for the
    // track's first clip), the level at the clip's start (removed by the sanitizer inside a fade)
    // and the fade out over the tail that the next clip's transition mixes with.
    if (clip.transitionIn && position > 0) {
        const double t = std::min(clip.duration, clip.transitionIn->duration);
        lane.ramps.push_back(VolumeRamp {clip.start, clip.start + t, 0, 1});
    }
    lane.ramps.push_back(VolumeRamp {clip.start, clip.start, 1, 1});
    if (extra > 0)
        lane.ramps.push_back(VolumeRamp {clip.end(), clip.end() + extra, 1, 0});
}

void BuilderAudio::finish(
    const Project& project, bool exporting, const Builder::Options& options, AudioMix& mix)
{
    for (Lane& lane : lanes_) {
        if (!lane.sound)
            continue;
        AudioMixInputParameters params(lane.track->trackID());
        VolumeRamp::apply(lane.ramps, params);
        // The tap owns its context; the mix that holds the tap decides how long both live.
        params.audioTapProcessor = AudioTaps::make(TapContext::make(std::move(lane.segments), trackID_,
            project, exporting, options.audioEffects, options.tapRegistry));
        // One clip on the lane that keeps its pitch makes the whole lane keep it.
        if (lane.keep + lane.vari > 0)
            params.audioTimePitchAlgorithm
                = lane.keep == 0 ? TimePitchAlgorithm::varispeed : TimePitchAlgorithm::spectral;
        mix.inputParameters.push_back(std::move(params));
    }
}

} // namespace tx
