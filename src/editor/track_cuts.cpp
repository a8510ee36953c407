/*
 * Finds a track's cuts by sorting a copy of its clips by start time and testing each neighbouring
 * pair; allTrackCuts joins the results in track order.
 */
#include "editor/track_cuts.h"

#include "model/project.h"

#include <algorithm>
#include <cmath>

namespace tx {

QList<Cut> trackCuts(const Project& project, int trackIndex)
{
    if (trackIndex < 0 || trackIndex >= project.tracks.size())
        return {};
    QList<Clip> clips = project.tracks[trackIndex].clips;
    if (clips.size() < 2)
        return {};
    std::stable_sort(
        clips.begin(), clips.end(), [](const Clip& a, const Clip& b) { return a.start < b.start; });
    const double fps = project.settings.fps < 2 ? 1.0 : double(project.settings.fps);
    // At 30 frames per second this is 1/60 s, about 0.0167: a gap or an overlap of 0.01 s still
    // counts as a cut, one of 0.02 s does not.
    const double tolerance = 0.5 / fps; // half a frame, seconds
    QList<Cut> out;
    for (qsizetype i = 0; i + 1 < clips.size(); ++i) {
        const Clip& a = clips[i];
        const Clip& b = clips[i + 1];
        if (std::abs(b.start - a.end()) < tolerance)
            out.append(Cut {trackIndex, b.start, a.id, b.id, b.transitionIn.has_value()});
    }
    return out;
}

QList<Cut> allTrackCuts(const Project& project)
{
    QList<Cut> out;
    for (int i = 0; i < project.tracks.size(); ++i)
        out.append(trackCuts(project, i));
    return out;
}

} // namespace tx
