// Edit-point navigation: the playhead steps by seconds or to the next or previous clip edge.
#include "editor/editor_model.h"

#include <algorithm>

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
    seek(playhead() + seconds, SeekMode::exact);
}

void EditorModel::goToNextEdit()
{
    const double from = playhead() + 0.001;
    for (double t : editTimes())
        if (t > from) {
            seek(t, SeekMode::exact);
            return;
        }
}

void EditorModel::goToPreviousEdit()
{
    const double from = playhead() - 0.001;
    const std::vector<double> times = editTimes();
    for (auto it = times.rbegin(); it != times.rend(); ++it)
        if (*it < from) {
            seek(*it, SeekMode::exact);
            return;
        }
}

} // namespace tx
