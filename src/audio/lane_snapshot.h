// The mix settings of one audio lane, frozen: its sounding segments with their clip gains, fades,
// pans and effects, the track's effects, pan, volume and audibility and the project's master
// volume. Built on the editing side by TapContext::rebuild and read, never changed, by the audio
// render (or export) thread. Processors are shared with the context's processor maps and with
// other snapshots; the render thread only calls their process() and, after a jump, reset().
#pragma once

#include "audio/audio_processor.h"
#include "model/keyframed.h"

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tx {

struct LaneSnapshot {
    using Effect = std::pair<std::shared_ptr<AudioProcessor>, AudioFX>;

    struct Seg {
        double start = 0, end = 0; // composition seconds, half-open
        double clipStart = 0; // the clip's start on the timeline, seconds
        double clipDur = 0; // seconds
        float gain = 1; // linear clip gain
        double fadeIn = 0, fadeOut = 0; // seconds; 0 = no fade
        float panL = 1, panR = 1;
        bool panned = false;
        int fxFirst = 0; // into the snapshot's fx
        int fxCount = 0;
        std::vector<Keyframed::Key> volKeys; // ascending t, clip-relative seconds
        double volValue = 1; // used when there are no keys
        bool muted = false;

        // The clip volume at clip-relative seconds x; allocation-free (render thread).
        double volume(double x) const;
    };

    LaneSnapshot() = default;
    LaneSnapshot(int generation, std::vector<Seg> segs, std::vector<Effect> fx, std::vector<Effect> trackFX,
        std::optional<double> trackPan, float trackVolume, float master, bool audible);

    // Pan value (-1 left … 1 right; absent = centre) to the (left, right) channel gains.
    static std::pair<float, float> balance(std::optional<double> pan);
    // Whether a pan value moves the sound at all (|p| > 0.001).
    static bool pans(std::optional<double> pan);

    int generation = 0;
    std::vector<Seg> segs; // ascending start
    std::vector<Effect> fx; // enabled clip effects, segment after segment
    std::vector<Effect> trackFX;
    float trackPanL = 1, trackPanR = 1;
    bool trackPanned = false;
    float trackVolume = 1;
    float master = 1;
    bool audible = true;
    // Frames by which the effects make the sound late. clipLatency is the longest clip chain in an
    // export, which pads every shorter one to it; 0 in playback, whose clip chains stay unaligned.
    int clipLatency = 0;
    int trackLatency = 0;
};

} // namespace tx
