// The sound of one project track in a composition build: up to two audio lanes (a clip goes to
// the lane of its start-sorted position modulo 2, the same number as its picture's video lane),
// the AudioSegments and VolumeRamps of the clips placed on each, and the count of pitch choices of
// the clips that change speed. After the track's last clip, finish() turns each lane into its mix
// parameters: the ramps (a fade in under an incoming transition, a fade out over an outgoing
// tail), a processing tap mixing the track's settings live (or pinned, for an export) and the
// time-pitch algorithm. Lives for one track's turn on the build's background thread.
#pragma once

#include "audio/audio_segment.h"
#include "render/builder.h"
#include "render/volume_ramp.h"

#include <QUuid>
#include <cstddef>
#include <vector>

namespace tx {

class Composition;
class CompositionTrack;
struct AssetTrack;
struct AudioMix;
struct Clip;
struct Project;

class BuilderAudio {
public:
    BuilderAudio(Composition& composition, const QUuid& trackID);

    // Every placed media clip with a speed change counts, whether its media has sound or not.
    void countPitch(const Clip& clip, std::size_t position);
    // Places the clip's sound (its pieces, with a tail of `extra` timeline seconds) on its lane;
    // when the composition refuses the lane the sound is left out.
    void place(const Clip& clip, std::size_t position, const std::vector<Builder::Piece>& pieces,
        double extra, const AssetTrack& source);
    // Appends the mix parameters of each lane that received sound, lane 0 first. Preview taps
    // register with the options' tap registry (the shared one when null); export taps
    // (`exporting`) keep `project` for their whole life. Every tap makes its catalogue effects
    // from the options' audio effects.
    void finish(const Project& project, bool exporting, const Builder::Options& options, AudioMix& mix);

private:
    struct Lane {
        CompositionTrack* track = nullptr;
        bool sound = false;
        std::vector<AudioSegment> segments;
        std::vector<VolumeRamp> ramps;
        int keep = 0; // clips with a speed change that keep their pitch
        int vari = 0; // … that let it follow the speed
    };

    Composition& composition_;
    const QUuid trackID_;
    Lane lanes_[2];
    int made_ = 0; // lanes made, in order
};

} // namespace tx
