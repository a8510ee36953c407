// Edit-point navigation: the playhead steps by seconds, to the end, or to the next or previous clip
// edge.
#include "editor/editor_model.h"

#include "editor/frame_grid.h"
#include "editor/transport.h"
#include "platform/sys/same_instant.h"

#include <algorithm>
#include <cmath>

namespace tx {

std::vector<double> EditorModel::editTimes() const
{
    std::vector<double> times {0.0};
    for (const Track& track : project_.tracks)
        for (const Clip& clip : track.clips) {
            times.push_back(clip.start);
            times.push_back(clip.end());
        }
    std::sort(times.begin(), times.end());
    times.erase(std::unique(times.begin(), times.end()), times.end());
    return times;
}

void EditorModel::stepSeconds(double seconds)
{
    if (playing())
        togglePlay();
    // Whole frames, as the frame steps go: from the frame shown to the start of the frame that many
    // seconds on, so the playhead stays on the frame grid.
    const std::int64_t fps = project_.settings.fps;
    const double frames = std::isfinite(seconds) ? std::round(seconds * double(FrameGrid::rate(fps))) : 0.0;
    seek(FrameGrid::stepped(playhead(), std::int64_t(std::clamp(frames, -9.0e15, 9.0e15)), fps),
        SeekMode::exact);
}

void EditorModel::goToEnd()
{
    // Not the end itself: that names the frame after the last, and the viewer shows the last.
    seek(transport_->lastFrame(), SeekMode::exact);
}

void EditorModel::goToNextEdit()
{
    const double from = playhead() + kSameInstant;
    for (double t : editTimes())
        if (t > from) {
            seek(t, SeekMode::exact);
            return;
        }
}

void EditorModel::goToPreviousEdit()
{
    const double from = playhead() - kSameInstant;
    const std::vector<double> times = editTimes();
    for (auto it = times.rbegin(); it != times.rend(); ++it)
        if (*it < from) {
            seek(*it, SeekMode::exact);
            return;
        }
}

} // namespace tx
